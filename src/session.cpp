/*
 * Each key goes through press(), which changes the line or walks the history and returns an
 * Answer; the caller then draws from frame() or plainFrame(). The prompt given to begin() selects
 * the history that is walked, searched for suggestions and added to, so commitLine() has to run
 * before begin() starts the next line.
 */
#include "session.h"

#include <utility>

#include "completion.h"
#include "hints.h"

LineSession::LineSession(std::span<const std::string_view> keywords, Emphasis emphasis)
    : keywords_(keywords), emphasis_(emphasis)
{
}

void LineSession::begin(Prompt prompt)
{
    // Set before history() is called, which picks the batch's or the menu's history by this field.
    promptKind_ = prompt;
    history().restart();
    lastTab_.clear();
    // The cut text is moved into the new line before the old one is overwritten, so it outlives
    // the reset.
    line_ = EditedLine{{}, 0, std::move(line_.cut)};
}

Answer LineSession::press(Key key, std::string text)
{
    switch (key) {
        case Key::text:
            takeText(line_, std::move(text));
            return Answer::draw;
        case Key::enter:
            return Answer::lineDone;
        case Key::interrupt:
            return interrupt();
        case Key::complete:
            complete();
            // complete() empties the list first, so it is non-empty only when this very Tab filled
            // it.
            return list_.empty() ? Answer::draw : Answer::showList;
        case Key::suspend:
            return Answer::stop;
        case Key::quit:
            return Answer::quit;
        case Key::clearScreen:
            return Answer::clearScreen;
        case Key::endOrDelete:
            if (line_.text.empty()) {
                return endInput();
            }
            editLine(line_, Key::deleteNext);
            return Answer::draw;
        case Key::historyBack:
        case Key::historyForward: {
            // The history works on a copy, so the line and its cursor stay as they were when there
            // is nowhere to move.
            std::string shown = line_.text;
            const bool moved =
                key == Key::historyBack ? history().back(shown) : history().forward(shown);
            if (moved) {
                line_.text = std::move(shown);
                line_.cursor = line_.text.size();
            }
            return Answer::draw;
        }
        default:
            // A key that takes no suggestion still does its ordinary work: Right in the middle of
            // the line goes on to editLine().
            if (!acceptShownSuggestion(key)) {
                editLine(line_, key);
            }
            return Answer::draw;
    }
}

// None is taken where the terminal shows no faint text: the user would take what is not shown.
bool LineSession::acceptShownSuggestion(Key key)
{
    if (!emphasis_.faint || line_.cursor != line_.text.size() ||
        (key != Key::right && key != Key::end && key != Key::wordRight)) {
        return false;
    }
    return takeSuggestion(line_, suggestion(history().entries(), line_.text), key);
}

// Tab at the batch prompt: the keyword's rest, or their common part; a Tab that cannot add to it,
// pressed again on the same line, lists the candidates.
void LineSession::complete()
{
    list_.clear();
    if (promptKind_ != Prompt::batch) {
        return;
    }
    const std::string_view text = line_.text;
    const Completion completion =
        completeKeyword(keywords_, text.substr(0, line_.cursor), text.substr(line_.cursor));
    if (completion.candidates.empty()) {
        return;
    }
    if (!completion.added.empty()) {
        insertText(line_, completion.added);
        // Remembered with the addition in it, so the very next Tab, if it can add nothing, lists
        // at once.
        lastTab_ = line_.text;
        return;
    }
    // Only the text is compared, so moving the cursor between two Tabs does not stop the second
    // from listing.
    if (lastTab_ != line_.text) {
        lastTab_ = line_.text;
        return;
    }
    for (const std::string_view keyword : completion.candidates) {
        list_.append(list_.empty() ? "" : "  ").append(keyword);
    }
}

Frame LineSession::frame() const
{
    Frame shown = plainFrame();
    if (emphasis_.faint || emphasis_.marks) {
        const LineHints hints =
            lineHints(line_.text, line_.cursor, promptKind_, history().entries());
        shown.hint = emphasis_.faint ? hints.faint : std::string_view{};
        shown.markFrom = emphasis_.marks ? hints.mark : kNoMark;
    }
    return shown;
}

Frame LineSession::plainFrame() const
{
    Frame shown;
    shown.prompt = prompt_;
    shown.text = line_.text;
    shown.cursor = line_.cursor;
    shown.shade = emphasis_.colour                     ? Shade::colour
                  : emphasis_.faint || emphasis_.marks ? Shade::plain
                                                       : Shade::none;
    return shown;
}

std::string LineSession::commitLine()
{
    // Added before the exchange below empties the text; the cursor is left as it was until begin()
    // resets it.
    history().add(line_.text);
    return std::exchange(line_.text, {});
}
