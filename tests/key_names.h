// The name of each key, for the messages of tests that read or apply keys.
#pragma once

#include "keys.h"

// Turns a key into a fixed string spelled like its enumerator, so a failed expectation shows a
// word instead of a number. The strings are literals: the caller frees nothing and may keep the
// pointer. The spelling matters beyond messages, since keysIn puts it between angle brackets and
// tests compare the result, as in "a<enter>b" for a pasted "a\rb".
inline const char* keyName(Key key)
{
    // With no default label, a compiler that checks switches over enums can warn when a new
    // enumerator has no name here.
    switch (key) {
        case Key::text:
            return "text";
        case Key::enter:
            return "enter";
        case Key::complete:
            return "complete";
        case Key::interrupt:
            return "interrupt";
        case Key::endOrDelete:
            return "endOrDelete";
        case Key::suspend:
            return "suspend";
        case Key::quit:
            return "quit";
        case Key::clearScreen:
            return "clearScreen";
        case Key::literalNext:
            return "literalNext";
        case Key::left:
            return "left";
        case Key::right:
            return "right";
        case Key::home:
            return "home";
        case Key::end:
            return "end";
        case Key::wordLeft:
            return "wordLeft";
        case Key::wordRight:
            return "wordRight";
        case Key::backspace:
            return "backspace";
        case Key::deleteNext:
            return "deleteNext";
        case Key::killToEnd:
            return "killToEnd";
        case Key::killToStart:
            return "killToStart";
        case Key::killBlankWord:
            return "killBlankWord";
        case Key::killWordBefore:
            return "killWordBefore";
        case Key::killWordAfter:
            return "killWordAfter";
        case Key::yank:
            return "yank";
        case Key::transpose:
            return "transpose";
        case Key::historyBack:
            return "historyBack";
        case Key::historyForward:
            return "historyForward";
        case Key::pasteStart:
            return "pasteStart";
        case Key::pasteEnd:
            return "pasteEnd";
        case Key::ignored:
            return "ignored";
    }
    // Reached only by a value that matches no case, such as a cast integer; without it the
    // function would run off its end, which is undefined.
    return "(not a key)";
}
