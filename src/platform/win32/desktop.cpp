// Desktop facilities on Windows: PlaySound for sounds, the system clipboard (with the process's
// own copy when the clipboard cannot be opened), and the console window's size in pixels.
#include "platform/desktop.h"

#include <windows.h>
#include <mmsystem.h>

namespace kesta::platform {

namespace {

    // Shared by the sound and clipboard functions for the life of the process.
    struct DesktopState {
        std::string sound_data; // PlaySound reads from it while the sound plays
        std::string clipboard;
    };

    DesktopState& desktop()
    {
        static DesktopState state;
        return state;
    }

} // namespace

bool play_sound_file(const std::string& path, bool loop)
{
    // Stopping first also releases any memory sound, because stop_sound clears the buffer that
    // PlaySound may still be reading.
    stop_sound();
    // A missing file is reported as false here, before PlaySound is asked to play it.
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    DWORD flags = SND_FILENAME | SND_ASYNC | SND_NODEFAULT | (loop ? SND_LOOP : 0);
    return PlaySoundA(path.c_str(), nullptr, flags) != FALSE;
}

bool play_sound_data(std::string_view bytes, bool loop)
{
    stop_sound();
    DesktopState& s = desktop();
    // This runs only after stop_sound has ended playback. Reassigning the buffer while an async
    // sound still reads it would leave PlaySound reading freed memory.
    s.sound_data.assign(bytes.data(), bytes.size());
    DWORD flags = SND_MEMORY | SND_ASYNC | SND_NODEFAULT | (loop ? SND_LOOP : 0);
    return PlaySoundA(s.sound_data.data(), nullptr, flags) != FALSE;
}

void stop_sound()
{
    // A null sound name stops whatever is playing. Only after that is it safe to free the memory
    // sound's bytes.
    PlaySoundA(nullptr, nullptr, 0);
    desktop().sound_data.clear();
}

const std::string& clipboard_text()
{
    DesktopState& s = desktop();
    // The copy is refreshed only when the system clipboard has text and can be opened. Otherwise
    // the last text set or read is returned.
    if (IsClipboardFormatAvailable(CF_TEXT) && OpenClipboard(nullptr)) {
        if (HANDLE data = GetClipboardData(CF_TEXT)) {
            if (const char* text = static_cast<const char*>(GlobalLock(data))) {
                s.clipboard = text;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    }
    return s.clipboard;
}

void set_clipboard_text(std::string_view text)
{
    DesktopState& s = desktop();
    // Kept first, so clipboard_text still returns this text when the system clipboard cannot be
    // opened.
    s.clipboard.assign(text.data(), text.size());
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
        char* copy = static_cast<char*>(GlobalLock(memory));
        memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
        GlobalUnlock(memory);
        // After a successful SetClipboardData the system owns the memory. Only on failure is it
        // freed here.
        if (!SetClipboardData(CF_TEXT, memory))
            GlobalFree(memory);
    }
    CloseClipboard();
}

PixelSize terminal_pixel_size()
{
    HWND window = GetConsoleWindow();
    RECT area;
    if (!window || !GetClientRect(window, &area))
        return {};
    // Width and height of the console's client area. When there is no console window or the query
    // fails, an empty size is returned.
    return { area.right - area.left, area.bottom - area.top };
}

} // namespace kesta::platform
