// string_input: a session held in a string, for tests and fuzz targets that drive the shell.
#pragma once

#include <string>
#include <utility>

#include "console.h"

// Input from a string, as a session typed ahead and then closed.
class StringInput : public Input {
public:
    explicit StringInput(std::string text) : text_(std::move(text)) {}

protected:
    bool refill() override
    {
        if (given_) {
            return false;
        }
        given_ = true;
        setBuffer(text_.data(), text_.data() + text_.size());
        return !text_.empty();
    }

private:
    std::string text_;
    bool given_ = false;
};
