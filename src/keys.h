// keys: the bytes a terminal sends, read as whole keys and looked up in the one key table.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// What a key does to the line being typed, or to the program.
enum class Key {
    text,            // a character to insert (Key::text carries it)
    enter,           // the line is done
    complete,        // Tab: complete the command's keyword
    interrupt,       // Ctrl-C: drop the line, or the batch
    endOrDelete,     // Ctrl-D: the end of input on an empty line, else Delete
    suspend,         // Ctrl-Z: stop the program, as the terminal would
    quit,            // Ctrl-\: quit the program, as the terminal would
    clearScreen,     // Ctrl-L: the screen cleared, the line drawn at its top
    literalNext,     // Ctrl-V: the next key is inserted as it is
    left,            // a letter to the left
    right,           // a letter to the right
    home,            // the start of the line
    end,             // the end of the line
    wordLeft,        // the start of this or the previous word
    wordRight,       // the end of this or the next word
    backspace,       // delete the letter before the cursor
    deleteNext,      // delete the letter under the cursor
    killToEnd,       // Ctrl-K: cut from the cursor to the end
    killToStart,     // Ctrl-U: cut from the start to the cursor
    killBlankWord,   // Ctrl-W: cut back to the previous white space
    killWordBefore,  // Alt-Backspace: cut the word before the cursor
    killWordAfter,   // Ctrl-Delete, Alt-Delete, Alt-d: cut to the end of the next word
    yank,            // Ctrl-Y: insert the last cut text
    transpose,       // Ctrl-T: swap the letters around the cursor
    historyBack,     // Up, Ctrl-P: the line typed before
    historyForward,  // Down, Ctrl-N: the line typed after, or the one being typed
    pasteStart,      // the terminal begins a paste
    pasteEnd,        // the terminal ends a paste
    ignored,         // a key with no use here, dropped whole
};

// How the bytes are to be read: as keys, as pasted text, or as the one key after Ctrl-V.
enum class KeyMode { keys, pasting, literal };

struct DecodedKey {
    Key key = Key::ignored;
    char32_t text = 0;       // the character, for Key::text: the bytes taken are its UTF-8
    std::size_t length = 0;  // bytes taken; 0 when more bytes are needed to tell
};

// A row of the key table: the form the reader names a key by (keys.cpp says how) and what it does.
struct KeyBinding {
    std::string_view form;
    Key key;
};

// Every row of the key table, in its order.
std::span<const KeyBinding> keyTable();

// The mark a terminal sends at the end of a paste (bracketed paste).
constexpr std::string_view kPasteEndMark = "\x1b[201~";

// The control byte the key table binds to key (3 for Key::interrupt), or 0 where none is.
char controlByte(Key key);

// Reads the key at the front of bytes. An escape sequence is read whole (CSI: ESC [, parameter
// bytes, intermediate bytes, one final byte, however many; SS3: ESC O and one byte; ESC and one
// character), looked up with its Shift, Ctrl and Alt, then without them, and dropped whole when it
// is not in the table; so are an X10 mouse report (ESC [ M and three bytes) and the strings a
// terminal sends (OSC, DCS, APC, PM, SOS), up to their terminator. A C1 control character
// (U+0080 to U+009F) is dropped; after the 8-bit CSI, OSC, DCS, APC, PM and SOS, so is what they
// introduce, read as for their ESC forms; a lone byte from 80 to 9F is read as the C1 control it
// stands for. While pasting (the reader has taken the paste's end
// mark off), every character but a C1 control is text, a line end (LF, CR or CR LF) is Enter,
// and nothing is a key. Bytes that are not
// UTF-8 are dropped. When bytes may be the start of a longer key and more may still come (more is
// true), length is 0.
DecodedKey decodeKey(std::string_view bytes, KeyMode mode, bool more);
