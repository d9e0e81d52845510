/*
 * Sends every modal box through one shared state, checked in a fixed order. In test mode the
 * request is recorded and answered from the queue or by its default button. While all boxes are
 * answered with the default, the title and text go to standard error and the default is returned.
 * Otherwise the installed backend answers; without one the text is printed and the default
 * returned.
 */
#include "platform/MessageBox.h"

#include <QTextStream>

namespace {
struct State
{
    MessageBox::Backend backend;
    bool testMode = false;
    bool answerAllWithDefault = false;
    std::function<void()> closeOpenBoxes;
    QList<MessageBox::Button> answers;
    QList<MessageBox::Request> shown;
};
State &state()
{
    // A function-local static made on first use, so setters called before any box is shown still
    // find it.
    static State s;
    return s;
}
} // namespace

MessageBox::Button MessageBox::show(const Request &request)
{
    State &s = state();
    if (s.testMode) {
        s.shown.append(request);
        if (s.answerAllWithDefault)
            return request.defaultButton;
        // Queued answers go first in, first out, one per box: after setNextAnswer(No) and
        // setNextAnswer(Yes), boxes get No, then Yes, then their defaults.
        return s.answers.isEmpty() ? request.defaultButton : s.answers.takeFirst();
    }
    if (s.answerAllWithDefault) {
        QTextStream(stderr) << request.title << (request.title.isEmpty() ? "" : ": ") << request.text << Qt::endl;
        return request.defaultButton;
    }
    if (s.backend)
        return s.backend(request);
    QTextStream(stderr) << request.title << (request.title.isEmpty() ? "" : ": ") << request.text << Qt::endl;
    return request.defaultButton;
}

void MessageBox::showText(const QString &text)
{
    Request r;
    r.text = text;
    show(r);
}

void MessageBox::showCaution(const QString &text)
{
    Request r;
    r.text = text;
    r.icon = Icon::Caution;
    r.title = QStringLiteral("ProteinSentinel");
    show(r);
}

void MessageBox::setBackend(Backend backend)
{
    state().backend = std::move(backend);
}

void MessageBox::setAnswerAllWithDefault(bool on)
{
    State &s = state();
    s.answerAllWithDefault = on;
    if (on && s.closeOpenBoxes)
        s.closeOpenBoxes();
}

void MessageBox::setCloseOpenBoxes(std::function<void()> closeOpenBoxes)
{
    state().closeOpenBoxes = std::move(closeOpenBoxes);
}

void MessageBox::setTestMode(bool enabled)
{
    state().testMode = enabled;
    state().answers.clear();
    state().shown.clear();
}
void MessageBox::setNextAnswer(Button answer)
{
    state().answers.append(answer);
}
QList<MessageBox::Request> MessageBox::shown()
{
    return state().shown;
}
void MessageBox::clearShown()
{
    state().shown.clear();
}
