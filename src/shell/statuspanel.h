#pragma once

namespace Quilor {

// The main window's status-bar panels, left to right. Each shows HTML.
enum class StatusPanel
{
    Hint,       // hints and status messages; takes the width the others leave
    Caret,      // the caret's line and column
    FilePath,   // the active editor's file
    CapsLock,   // "CAP" while Caps Lock is on
    InsertMode, // " INS", or "OVR" in red
    Spare,      // shows nothing
};

constexpr int kStatusPanelCount = int(StatusPanel::Spare) + 1;

} // namespace Quilor
