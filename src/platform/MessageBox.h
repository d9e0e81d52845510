#pragma once

#include <QList>
#include <QString>
#include <functional>

// Modal message boxes go through this seam. The program installs a backend that
// shows a real QMessageBox; tests install answers and read what would have been shown.
class MessageBox
{
public:
    enum class Icon { None, Information, Caution, Stop };
    enum class Button { Ok, Cancel, Yes, No };

    struct Request
    {
        QString text;
        QString informativeText;
        QString title;
        Icon icon = Icon::None;
        QList<Button> buttons{Button::Ok};
        Button defaultButton = Button::Ok;
    };

    using Backend = std::function<Button(const Request &)>;

    // Shows the box and returns the button that closed it.
    static Button show(const Request &request);
    // A plain box with text only and an OK button.
    static void showText(const QString &text);
    // A box with the caution icon, one OK button and the program's name as its title.
    static void showCaution(const QString &text);

    static void setBackend(Backend backend);

    // While on (the program is quitting), every open box is closed as if its default button
    // had been chosen, and every later box is answered so at once, without being shown: no
    // box can hold a quit. The backend closes its open boxes through closeOpenBoxes.
    static void setAnswerAllWithDefault(bool on);
    static void setCloseOpenBoxes(std::function<void()> closeOpenBoxes);

    // Test seam: while enabled, nothing is shown; each box is recorded and answered
    // with the next queued answer (or its default button).
    static void setTestMode(bool enabled);
    static void setNextAnswer(Button answer);
    static QList<Request> shown();
    static void clearShown();
};
