#include "keys.h"

#include <algorithm>
#include <array>
#include <string>

#include "utf8.h"

namespace {

using Binding = KeyBinding;

// The one key table. A key is named by the form the reader gives it whatever the terminal sent:
// a control byte as itself; Alt and a character as ESC and the character; a named key as "[",
// its number if it has one, its final byte, and ";" and the xterm modifier number when Shift
// (2), Alt (3) or Ctrl (5) is held. SS3 arrows, Home and End take the CSI names, and the rxvt
// and Linux console forms are named as xterm's. Every key not named here does nothing.
constexpr Binding kKeys[] = {
    // Control keys.
    {"\x01", Key::home},
    {"\x02", Key::left},
    {"\x03", Key::interrupt},
    {"\x04", Key::endOrDelete},
    {"\x05", Key::end},
    {"\x06", Key::right},
    {"\x08", Key::backspace},
    {"\x7f", Key::backspace},
    {"\t", Key::complete},
    {"\n", Key::enter},
    {"\r", Key::enter},
    {"\x0b", Key::killToEnd},
    {"\x0c", Key::clearScreen},
    {"\x0e", Key::historyForward},
    {"\x10", Key::historyBack},
    {"\x14", Key::transpose},
    {"\x15", Key::killToStart},
    {"\x16", Key::literalNext},
    {"\x17", Key::killBlankWord},
    {"\x19", Key::yank},
    {"\x1a", Key::suspend},
    {"\x1c", Key::quit},
    // Alt and a character.
    {"\033b", Key::wordLeft},
    {"\033f", Key::wordRight},
    {"\033d", Key::killWordAfter},
    {"\x1b\x7f", Key::killWordBefore},
    {"\x1b\x08", Key::killWordBefore},
    // Arrows, Home, End, Delete.
    {"[A", Key::historyBack},
    {"[B", Key::historyForward},
    {"[C", Key::right},
    {"[D", Key::left},
    {"[H", Key::home},
    {"[1~", Key::home},
    {"[7~", Key::home},
    {"[F", Key::end},
    {"[4~", Key::end},
    {"[8~", Key::end},
    {"[3~", Key::deleteNext},
    {"OM", Key::enter},  // Enter on the keypad
    // Keys of their own with Ctrl or Alt held.
    {"[D;5", Key::wordLeft},
    {"[C;5", Key::wordRight},
    {"[D;3", Key::wordLeft},
    {"[C;3", Key::wordRight},
    {"[3~;5", Key::killWordAfter},
    {"[3~;3", Key::killWordAfter},
    // A paste, between its two marks.
    {"[200~", Key::pasteStart},
    {kPasteEndMark.substr(1), Key::pasteEnd},
};

constexpr char kEsc = '\x1b';
constexpr char kBell = '\x07';
// A C1 control character, U+0080 to U+009F, is C2 and a byte from 80 to 9F in UTF-8.
constexpr char kC1Lead = '\xc2';
constexpr char kCsi = '\x9b';
constexpr long kStringTerminator = 0x9c;                         // ST
constexpr std::string_view kC1Strings = "\x90\x9d\x9f\x9e\x98";  // DCS, OSC, APC, PM, SOS

bool isC1Second(unsigned char c)
{
    return c >= 0x80 && c <= 0x9f;
}

constexpr DecodedKey needMore{Key::ignored, 0, 0};

DecodedKey dropped(std::size_t length)
{
    return {Key::ignored, 0, length};
}

bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

// A character as text; C1 control codes are dropped like bytes that are not UTF-8.
DecodedKey character(std::string_view bytes, bool more)
{
    const Utf8 c = decodeUtf8(bytes, more);
    if (c.length == 0) {
        return needMore;
    }
    if (c.code < 0 || (c.code >= 0x80 && c.code < 0xa0)) {
        return dropped(c.length);
    }
    return {Key::text, static_cast<char32_t>(c.code), c.length};
}

Key lookUp(std::string_view form)
{
    const auto* found = std::find_if(std::begin(kKeys), std::end(kKeys),
                                     [form](const Binding& b) { return b.form == form; });
    if (found != std::end(kKeys)) {
        return found->key;
    }
    // Without the modifiers, a key acts as it does alone.
    const std::size_t modifier = form.find(';');
    if (modifier != std::string_view::npos) {
        return lookUp(form.substr(0, modifier));
    }
    return Key::ignored;
}

// The xterm modifier number with Alt added: 1 plus the bits of Shift (1), Alt (2), Ctrl (4).
int withAlt(int modifier)
{
    return ((modifier - 1) | 2) + 1;
}

std::string named(std::string_view name, int modifier)
{
    std::string form(name);
    if (modifier > 1) {
        form += ';';
        form += std::to_string(modifier);
    }
    return form;
}

// The parameters of a CSI or SS3 sequence: at most two numbers, separated by ';'. False when
// they are not of that form (a private mode's '?', a third number, a number too long).
bool readParameters(std::string_view text, int& first, int& second, int& count)
{
    first = 0;
    second = 0;
    count = 0;
    if (text.empty()) {
        return true;
    }
    int* target = &first;
    count = 1;
    std::size_t digits = 0;
    for (const char c : text) {
        if (c == ';') {
            if (target == &second) {
                return false;
            }
            target = &second;
            count = 2;
            digits = 0;
        } else if (c >= '0' && c <= '9' && ++digits <= 4) {
            *target = *target * 10 + (c - '0');
        } else {
            return false;
        }
    }
    return true;
}

// The name of a whole CSI (introducer '[') or SS3 ('O') sequence from its parameters and final
// byte, or an empty name for one that no key sends.
std::string nameOf(char introducer, std::string_view parameters, bool intermediates, char final)
{
    int first = 0;
    int second = 0;
    int count = 0;
    if (intermediates || !readParameters(parameters, first, second, count)) {
        return {};
    }
    const bool arrowOrEdge = std::string_view("ABCDHF").find(final) != std::string_view::npos;
    if (final == '~' || final == '^' || final == '$' || final == '@') {
        if (introducer != '[' || count == 0) {
            return {};
        }
        int modifier = second;
        if (final != '~') {  // rxvt's Ctrl, Shift and both
            modifier = final == '^' ? 5 : final == '$' ? 2 : 6;
        }
        std::string name = "[";
        name.append(std::to_string(first)).append("~");
        return named(name, modifier);
    }
    if (final >= 'a' && final <= 'd' && count == 0) {  // rxvt: Shift with CSI, Ctrl with SS3
        const std::string name{'[', static_cast<char>(final - 'a' + 'A')};
        return named(name, introducer == '[' ? 2 : 5);
    }
    // xterm's ESC [ 1 ; 5 D, and the older ESC [ 5 D and ESC O 5 D.
    const int modifier = count == 2 ? second : first;
    if (arrowOrEdge) {
        return named(std::string{'[', final}, modifier);
    }
    return named(std::string{introducer, final}, modifier);
}

// A sequence that starts with ESC [ or ESC O: its name and length, or length 0 while incomplete.
struct Sequence {
    std::string name;
    std::size_t length;
};

// The sequence's introducer ends at start: ESC [ and ESC O take two bytes, the 8-bit CSI (U+009B)
// two of UTF-8, and it is read as ESC [ is.
Sequence readSequence(std::string_view bytes, std::size_t start, char introducer, bool more)
{
    std::size_t k = start;
    if (introducer == '[' && bytes.size() > k && (bytes[k] == '[' || bytes[k] == 'M')) {
        // The Linux console's F1 to F5: ESC [ [ and a letter. An X10 mouse report: ESC [ M and
        // three bytes of any value.
        const std::size_t length = start + (bytes[k] == '[' ? 2 : 4);
        if (bytes.size() < length) {
            return {{}, more ? 0 : bytes.size()};
        }
        return {{}, length};
    }
    // A sequence is read to its final byte however long it is (a terminal's reply to a query
    // can be), so that it is dropped whole and at the same byte however the reads cut it.
    const std::size_t parametersStart = k;
    while (k < bytes.size() && bytes[k] >= 0x30 && bytes[k] <= 0x3f) {
        ++k;
    }
    const std::size_t parametersEnd = k;
    // rxvt ends its Shift forms (ESC [ 7 $, Shift-Home) with '$', an intermediate byte by the
    // grammar: after a lone number it is the final byte, since no key sends an intermediate byte.
    // After other parameters it is the intermediate of a report (ESC [ ? 2004 ; 1 $ y).
    const std::string_view parameters = bytes.substr(parametersStart, k - parametersStart);
    const bool rxvtShift = introducer == '[' && !parameters.empty() &&
                           parameters.find_first_not_of("0123456789") == std::string_view::npos &&
                           k < bytes.size() && bytes[k] == '$';
    while (!rxvtShift && k < bytes.size() && bytes[k] >= 0x20 && bytes[k] <= 0x2f) {
        ++k;
    }
    if (k == bytes.size()) {
        return {{}, more ? 0 : k};
    }
    const char final = bytes[k];
    if (!rxvtShift && (final < 0x40 || final > 0x7e)) {
        return {{}, k};  // broken off: dropped up to the byte that does not belong
    }
    return {nameOf(introducer, parameters, k > parametersEnd, final), k + 1};
}

Sequence readSequence(std::string_view bytes, bool more)
{
    return readSequence(bytes, 2, bytes[1], more);
}

// A string a terminal sends (OSC: ESC ], DCS: ESC P, APC: ESC _, PM: ESC ^, SOS: ESC X, or their
// 8-bit forms), read from start to its terminator, ESC \, ST (U+009C) or BEL, to be dropped
// whole. A string holds no control character: another one (an Enter typed after Alt-Shift-X, an
// ESC that does not begin the terminator, another C1 control) ends it before that character,
// which is read as the key it is.
DecodedKey terminalString(std::string_view bytes, std::size_t start, bool more)
{
    for (std::size_t k = start; k < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[k]);
        if (c >= 0x80) {
            // A letter is skipped whole, so that a byte of it is not taken for a raw C1 control.
            const Utf8 letter = decodeUtf8(bytes.substr(k), more);
            if (letter.length == 0) {
                break;
            }
            const long code = letter.code >= 0 ? letter.code : isC1Second(c) ? c : -1;
            if (code >= 0x80 && code <= 0x9f) {
                return dropped(code == kStringTerminator ? k + letter.length : k);
            }
            k += letter.length;
            continue;
        }
        if (c == kBell) {
            return dropped(k + 1);
        }
        if (c == kEsc && k + 1 == bytes.size()) {
            break;
        }
        if (c == kEsc && bytes[k + 1] == '\\') {
            return dropped(k + 2);
        }
        if (isControl(c)) {
            return dropped(k);
        }
        ++k;
    }
    return more ? needMore : dropped(bytes.size());
}

// A C1 control whose introducer, control (its byte from 80 to 9F), ends at start: the 8-bit CSI
// and strings are dropped with what they introduce, read as for their ESC forms; any other alone.
DecodedKey c1Control(std::string_view bytes, std::size_t start, char control, bool more)
{
    if (control == kCsi) {
        const Sequence sequence = readSequence(bytes, start, '[', more);
        return sequence.length == 0 ? needMore : dropped(sequence.length);
    }
    if (kC1Strings.find(control) != std::string_view::npos) {
        return terminalString(bytes, start, more);
    }
    return dropped(start);
}

DecodedKey keyOf(const std::string& name, std::size_t length)
{
    if (name.empty()) {
        return dropped(length);
    }
    return {lookUp(name), 0, length};
}

DecodedKey escape(std::string_view bytes, bool more)
{
    if (bytes.size() == 1) {
        return more ? needMore : dropped(1);  // Escape alone does nothing
    }
    const char second = bytes[1];
    if (std::string_view("]P_^X").find(second) != std::string_view::npos) {
        return terminalString(bytes, 2, more);
    }
    if (second == '[' || (second == 'O' && bytes.size() > 2)) {
        const Sequence sequence = readSequence(bytes, more);
        if (sequence.length == 0) {
            return needMore;
        }
        return keyOf(sequence.name, sequence.length);
    }
    if (second == 'O' && more) {
        return needMore;
    }
    if (second == kEsc) {
        // Alt with a named key, as some terminals send it: ESC, then the key's sequence.
        if (bytes.size() == 2) {
            return more ? needMore : dropped(1);
        }
        if (bytes[2] != '[' && bytes[2] != 'O') {
            return dropped(1);
        }
        Sequence sequence = readSequence(bytes.substr(1), more);
        if (sequence.length == 0) {
            return needMore;
        }
        std::string& name = sequence.name;
        if (!name.empty()) {
            const std::size_t at = name.find(';');
            const int modifier = at == std::string::npos ? 1 : std::stoi(name.substr(at + 1));
            name = named(name.substr(0, at), withAlt(modifier));
        }
        return keyOf(name, sequence.length + 1);
    }
    // Alt and a character: a key of its own, or for a control key the key alone.
    const Utf8 c = decodeUtf8(bytes.substr(1), more);
    if (c.length == 0) {
        return needMore;
    }
    const std::string form(bytes.substr(0, 1 + c.length));
    Key key = lookUp(form);
    if (key == Key::ignored && c.length == 1 && isControl(static_cast<unsigned char>(second))) {
        key = lookUp(form.substr(1));
    }
    return {key, 0, 1 + c.length};
}

// The paste's end mark is not in it (the reader takes it off): ESC is one more control byte.
DecodedKey pasted(std::string_view bytes, bool more)
{
    const auto c = static_cast<unsigned char>(bytes[0]);
    if (c == '\r') {
        if (bytes.size() == 1 && more) {
            return needMore;
        }
        return {Key::enter, 0, bytes.size() > 1 && bytes[1] == '\n' ? 2U : 1U};
    }
    if (c == '\n') {
        return {Key::enter, 0, 1};
    }
    if (c == '\t') {
        return {Key::text, U'\t', 1};
    }
    if (isControl(c)) {
        return dropped(1);
    }
    return character(bytes, more);
}

}  // namespace

DecodedKey decodeKey(std::string_view bytes, KeyMode mode, bool more)
{
    if (bytes.empty()) {
        return needMore;
    }
    const auto c = static_cast<unsigned char>(bytes[0]);
    if (mode == KeyMode::pasting) {
        return pasted(bytes, more);
    }
    // A terminal set to 8-bit controls (S8C1T) sends a C1 control as its one byte, which is no
    // UTF-8: it is read as the control's UTF-8 form is.
    if (isC1Second(c)) {
        return c1Control(bytes, 1, bytes[0], more);
    }
    if (bytes[0] == kC1Lead && bytes.size() > 1 &&
        isC1Second(static_cast<unsigned char>(bytes[1]))) {
        return c1Control(bytes, 2, bytes[1], more);
    }
    if (mode == KeyMode::literal) {
        if (c == 0) {
            return dropped(1);  // a line cannot hold it
        }
        if (isControl(c)) {
            return {Key::text, static_cast<char32_t>(c), 1};
        }
        return character(bytes, more);
    }
    if (c == kEsc) {
        return escape(bytes, more);
    }
    if (isControl(c)) {
        return {lookUp(bytes.substr(0, 1)), 0, 1};
    }
    return character(bytes, more);
}

std::span<const KeyBinding> keyTable()
{
    return kKeys;
}

char controlByte(Key key)
{
    for (const Binding& row : kKeys) {
        if (row.key == key && row.form.size() == 1 &&
            isControl(static_cast<unsigned char>(row.form[0]))) {
            return row.form[0];
        }
    }
    return '\0';
}
