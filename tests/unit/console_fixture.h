#pragma once
// The console on a screen model of its own for tests: output recorded, keys scripted.

#include "incw/console.h"
#include "platform/terminal.h"

#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kesta::testing {

// Hands out the keys it was given, then the end of input (Escape).
class ScriptedKeys final : public platform::KeyInput {
public:
    ScriptedKeys(std::deque<int> keys, int* reads)
        : m_keys(std::move(keys))
        , m_reads(reads)
    {
    }
    int read(int) override
    {
        if (m_reads)
            ++*m_reads;
        if (m_keys.empty())
            return platform::keys::Escape;
        int key = m_keys.front();
        m_keys.pop_front();
        return key;
    }

private:
    std::deque<int> m_keys;
    int* m_reads;
};

class ConsoleFixture : public ::testing::Test {
protected:
    void TearDown() override { console_detach(); }

    void attach(int width, int height, bool ansi, std::deque<int> keys = {})
    {
        ConsoleTarget target;
        target.width = width;
        target.height = height;
        target.ansi = ansi;
        target.sink = [this](std::string_view bytes) {
            output.append(bytes);
            writes.emplace_back(bytes);
            return true;
        };
        target.keys = std::make_unique<ScriptedKeys>(std::move(keys), &key_reads);
        console_attach(std::move(target));
    }

    // Row y of the model, trailing spaces dropped.
    static std::string row(int y)
    {
        std::string text;
        for (int x = 1; x <= screen_width(); ++x)
            text += screen_cell(x, y);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    std::string output;
    std::vector<std::string> writes;
    int key_reads = 0;
};

} // namespace kesta::testing
