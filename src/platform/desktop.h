#pragma once
// Desktop facilities a terminal program borrows: sound through an installed player program, a
// clipboard kept by the process, and the terminal window's size in pixels.

#include <string>
#include <string_view>

namespace kesta::platform {

// Starts playing a sound file without waiting (repeating it with `loop`), stopping any sound
// already playing. Uses the first of aplay, paplay, pw-play and afplay found on the PATH; false
// when none is there, the file is missing or the player cannot be started.
bool play_sound_file(const std::string& path, bool loop);
// The same for sound data held in memory; the data is kept until the sound is stopped or replaced.
bool play_sound_data(std::string_view bytes, bool loop);
void stop_sound();

// The process's clipboard (a terminal has no clipboard of its own to read back).
const std::string& clipboard_text();
void set_clipboard_text(std::string_view text);

struct PixelSize {
    int width = 0;
    int height = 0;
};
// The terminal window's size in pixels as the terminal reports it; 0 x 0 when it does not.
PixelSize terminal_pixel_size();

} // namespace kesta::platform
