/*
 * Turns the text of a sensor script into a list of typed steps. parseSensorScript() reads line by
 * line, wordsOf() cuts a line into words, and stepOf() picks the command and checks its arguments
 * with the small number parsers. Those return nothing for bad input, and the command's branch
 * turns that into a message for the script's author. The first such message ends the parse, with
 * the steps before it kept.
 */
#include "sensor/simulated/sensor_script.h"

#include "sensor/hid_access.h"
#include "sensor/simulated/counter_frame.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace sensor {

namespace {

// One hour. The error text for "pause" spells this number out, so the two change together.
constexpr std::uint32_t kLongestPauseMs = 3'600'000;

// Why a line is malformed, in words for the script's author.
struct LineError {
    std::string message;
};

using LineResult = std::variant<std::optional<ScriptStep>, LineError>;

// The words are views into the caller's line, so they are valid only until that string changes or
// goes.
std::vector<std::string_view> wordsOf(std::string_view line) {
    if (const auto comment = line.find('#'); comment != std::string_view::npos) {
        line = line.substr(0, comment);
    }
    // std::getline leaves the CR of a CRLF ending in place; kept, it would make "plug" an unknown
    // command.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    std::vector<std::string_view> words;
    constexpr std::string_view kSpaces = " \t";
    for (auto start = line.find_first_not_of(kSpaces); start != std::string_view::npos;
         start = line.find_first_not_of(kSpaces, start)) {
        // The last word has no space after it, so the search gives npos and min() takes the line's
        // end instead.
        const auto end = std::min(line.find_first_of(kSpaces, start), line.size());
        words.push_back(line.substr(start, end - start));
        start = end;
    }
    return words;
}

// The whole of `text` as a number in `base`, at most `largest`; nothing for anything else,
// signs included.
std::optional<std::uint32_t> numberOf(std::string_view text, int base, std::uint32_t largest) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    // from_chars stops quietly at the first character that does not fit: "12x" yields 12 with
    // `stop` short of `end`. A number too large for 32 bits comes back as an error.
    if (text.empty() || error != std::errc{} || stop != end || value > largest) {
        return std::nullopt;
    }
    return value;
}

// The length is limited as well as the value, so "0003F" is refused although it would fit.
std::optional<std::uint32_t> hexIdOf(std::string_view text) {
    if (text.size() > 4) {
        return std::nullopt;
    }
    return numberOf(text, 16, 0xFFFF);
}

// Splits at the first colon. A missing half ("04D8:") or a second colon ("1:2:3") fails in the
// number parser.
std::optional<UsbIds> idsOf(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const auto vendor = hexIdOf(text.substr(0, colon));
    const auto product = hexIdOf(text.substr(colon + 1));
    if (!vendor || !product) {
        return std::nullopt;
    }
    return UsbIds{*vendor, *product};
}

// The prefix is taken off here because from_chars does not accept it. "0x10" is 16, "010" is 10,
// and both "1F" and a bare "0x" are refused.
std::optional<std::uint8_t> byteOf(std::string_view text) {
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    const auto value = hex ? numberOf(text.substr(2), 16, 0xFF) : numberOf(text, 10, 0xFF);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(*value);
}

// Appended rather than "\"" + std::string(text): mingw-w64's GCC 12 at -O3 warns falsely
// (-Wrestrict) on the insertion at the front of a temporary string.
std::string quoted(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 2);
    result += '"';
    result += text;
    result += '"';
    return result;
}

// Without an argument the step is for the wheel sensor itself. `words` holds at least the command.
LineResult deviceStep(const std::vector<std::string_view>& words, bool plug) {
    UsbIds device{kSensorVendorId, kSensorProductId};
    if (words.size() > 2) {
        return LineError{quoted(words[0]) + " takes at most one argument, the device's VID:PID"};
    }
    if (words.size() == 2) {
        const auto ids = idsOf(words[1]);
        if (!ids) {
            return LineError{"bad device IDs " + quoted(words[1]) +
                             ", expected VID:PID in hexadecimal, such as 04D8:003F"};
        }
        device = *ids;
    }
    if (plug) {
        return ScriptStep{script::Plug{device}};
    }
    return ScriptStep{script::Unplug{device}};
}

LineResult stepOf(const std::vector<std::string_view>& words) {
    if (words.empty()) {
        return std::nullopt;
    }
    const std::string_view command = words[0];
    // Cannot wrap below zero, since an empty line has returned already.
    const std::size_t arguments = words.size() - 1;
    if (command == "plug" || command == "unplug") {
        return deviceStep(words, command == "plug");
    }
    if (command == "list-changed" || command == "wait-read") {
        if (arguments != 0) {
            return LineError{quoted(command) + " takes no argument"};
        }
        if (command == "list-changed") {
            return ScriptStep{script::ListChanged{}};
        }
        return ScriptStep{script::WaitRead{}};
    }
    if (command == "bytes") {
        if (arguments == 0) {
            return LineError{"\"bytes\" needs at least one byte"};
        }
        script::SendBytes step;
        // One bad byte rejects the whole line, including the good bytes before it.
        for (std::size_t i = 1; i < words.size(); ++i) {
            const auto byte = byteOf(words[i]);
            if (!byte) {
                return LineError{"bad byte " + quoted(words[i]) + ", expected 0 to 255 or 0x00 to 0xFF"};
            }
            step.bytes.push_back(*byte);
        }
        return ScriptStep{std::move(step)};
    }
    if (command == "frame") {
        // A wrong number of arguments and a bad number share one message. The limit also keeps the
        // count within what counterFrame() asserts.
        const auto count = arguments == 1 ? numberOf(words[1], 10, kLargestCount) : std::nullopt;
        if (!count) {
            return LineError{"\"frame\" takes one count, 0 to 99999"};
        }
        const CounterFrame frame = counterFrame(*count);
        // Expanded while parsing, so the player knows no frames: "frame 412" equals a "bytes" line
        // with the same six values.
        return ScriptStep{script::SendBytes{{frame.begin(), frame.end()}}};
    }
    if (command == "pause") {
        const auto milliseconds = arguments == 1 ? numberOf(words[1], 10, kLongestPauseMs) : std::nullopt;
        if (!milliseconds) {
            return LineError{"\"pause\" takes one duration, 0 to 3600000 milliseconds"};
        }
        return ScriptStep{script::Pause{std::chrono::milliseconds(*milliseconds)}};
    }
    return LineError{"unknown command " + quoted(command)};
}

} // namespace

SensorScript parseSensorScript(std::istream& text) {
    SensorScript script;
    std::string line;
    // Blank and comment lines are counted too, so an error's number matches the line in the
    // script.
    for (int number = 1; std::getline(text, line); ++number) {
        LineResult result = stepOf(wordsOf(line));
        if (auto* error = std::get_if<LineError>(&result)) {
            script.error = ScriptError{number, std::move(error->message)};
            break;
        }
        // Empty for a blank or comment line, which adds no step.
        if (auto& step = std::get<std::optional<ScriptStep>>(result)) {
            script.steps.push_back(std::move(*step));
        }
    }
    return script;
}

} // namespace sensor
