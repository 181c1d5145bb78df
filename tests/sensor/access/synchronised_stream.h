#pragma once

#include <cstddef>
#include <mutex>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace sensor::testing {

// An output stream that a test reads while the HID layer's threads write to it: the layer's
// diagnostics, kept for the test to look at.
class SynchronisedStream : public std::ostream {
public:
    SynchronisedStream() : std::ostream(&buffer_) {}

    std::string str() const {
        std::lock_guard lock(buffer_.mutex);
        return buffer_.text;
    }

    // The whole lines written so far.
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::istringstream stream(str());
        for (std::string line; std::getline(stream, line);) {
            result.push_back(line);
        }
        return result;
    }

private:
    struct Buffer : std::streambuf {
        int_type overflow(int_type c) override {
            if (!traits_type::eq_int_type(c, traits_type::eof())) {
                std::lock_guard lock(mutex);
                text += traits_type::to_char_type(c);
            }
            return c;
        }
        std::streamsize xsputn(const char* characters, std::streamsize count) override {
            std::lock_guard lock(mutex);
            text.append(characters, static_cast<std::size_t>(count));
            return count;
        }

        mutable std::mutex mutex;
        std::string text;
    };
    Buffer buffer_;
};

} // namespace sensor::testing
