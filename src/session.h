// session: the line typed at a terminal and what each event does to it (the line, the two
// histories, the prompt, Tab's state, the suggestion, the form and the mark), with no terminal in
// it: it takes events and answers with what the terminal is to show.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "console.h"
#include "display.h"
#include "keys.h"
#include "line.h"
#include "termkind.h"

// What is to be done after an event, carried out by the one who holds the terminal.
enum class Answer {
    draw,         // the line drawn as it stands, once no key waits
    redraw,       // the line drawn again for the terminal's width now: it was resized
    drawAnew,     // the line drawn anew from the row the cursor is on: the shell wrote there
    clearScreen,  // the screen cleared, the line drawn at its top
    showList,     // list() written below the line, the line drawn again under it
    lineDone,     // the line is entered: drawn without what it showed beside it, its row ended
    dropped,      // the line dropped (Ctrl-C), marked at its end; at the batch prompt the batch
    inputEnded,   // the input has ended (Ctrl-D on an empty line)
    stop,         // the whole job stopped, as the terminal's own Ctrl-Z would
    quit,         // the whole job quit, as the terminal's own Ctrl-\ would
};

// The line being typed, fed one event at a time. Up and Down walk the earlier lines entered at
// the same prompt (the menu's and the batch's kept apart, empty lines not kept); Tab completes a
// keyword at the batch prompt, and a second Tab that cannot add to it lists the candidates;
// Right, End and the word moves to the right at the end of the line take the suggestion shown,
// whole or a word of it; Ctrl-C, from whatever source, drops the line; Ctrl-D on an empty line
// ends the input. History stays in memory.
class LineSession {
public:
    // keywords are those Tab completes, in the order a second Tab lists them; emphasis is what
    // the terminal can show beside the typed text.
    LineSession(std::span<const std::string_view> keywords, Emphasis emphasis);

    // Keeps the prompt's text, drawn before the line.
    void setPrompt(std::string_view text) { prompt_ = text; }

    // Begins a new, empty line at prompt; the text cut last stays for Ctrl-Y.
    void begin(Prompt prompt);

    // A key read (keys.h), with its text for Key::text.
    Answer press(Key key, std::string text = {});
    // An interrupt: the key Ctrl-C, its byte in a paste, SIGINT: the line is dropped.
    Answer interrupt() { return Answer::dropped; }
    // The terminal was resized.
    Answer resize() { return Answer::redraw; }
    // The program is back from a stop it did not make, and the shell may have written.
    Answer resume() { return Answer::drawAnew; }
    // The terminal's input ended.
    Answer endInput() { return Answer::inputEnded; }

    // The line as it is to be drawn now, with what it shows beside its text as far as the
    // terminal can show it. Its views are into the session, good until the next event.
    Frame frame() const;
    // The line alone, as it is left once entered or dropped.
    Frame plainFrame() const;
    // The keywords a second Tab lists, two spaces apart (after Answer::showList).
    const std::string& list() const { return list_; }
    // The line entered (after Answer::lineDone), now kept in its prompt's history.
    std::string commitLine();

    // Which prompt the line answers.
    Prompt prompt() const { return promptKind_; }
    // The line with its cursor, as the keys have left it.
    const EditedLine& line() const { return line_; }

private:
    void complete();
    bool acceptShownSuggestion(Key key);
    LineHistory& history() { return promptKind_ == Prompt::batch ? batchHistory_ : menuHistory_; }
    const LineHistory& history() const
    {
        return promptKind_ == Prompt::batch ? batchHistory_ : menuHistory_;
    }

    std::span<const std::string_view> keywords_;
    Emphasis emphasis_;
    LineHistory menuHistory_;
    LineHistory batchHistory_;
    Prompt promptKind_ = Prompt::menu;
    EditedLine line_;
    std::string prompt_;
    std::string lastTab_;  // the line as the last Tab left it
    std::string list_;     // the candidates a second Tab listed
};
