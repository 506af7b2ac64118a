#pragma once

namespace korvane {

// What a window may ask of the window owner. Windows get this instead of the owner itself, so
// a window test can pass a recording navigator instead of logging in.
class Navigator
{
public:
    virtual ~Navigator() = default;

    // A successful login: the login window hides and the main window opens.
    virtual void showMainWindow() = 0;
    // Back to the login window, closing the windows opened after login.
    virtual void switchAccount() = 0;
    virtual void openRegisterWindow() = 0;
    virtual void openAccountWindow(bool nicknameMode) = 0;
    virtual void openServerSettingsWindow() = 0;
    // Opens the device of a list item value in the archive window.
    virtual void browseDevice(int itemValue) = 0;
    // Makes the labels of the devices waiting in the label queue.
    virtual void makeLabels() = 0;
    // Opens the plan editor for the plan target.
    virtual void openPlanWindow() = 0;
    // Hands the file a second start stored to the share hand-off.
    virtual void handOffSharedFile() = 0;
    // Ends the program.
    virtual void exitProgram() = 0;
};

} // namespace korvane
