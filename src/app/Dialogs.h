// Every message the program shows goes through here, so that tests can take the
// messages instead of a modal box waiting for a click.
#pragma once

#include <QString>

#include <functional>

namespace Dialogs {

enum class Kind {
    Plain,       // the program's own messages: one OK button, no icon
    ErrorReport, // the program cannot go on with what the user asked: an error icon
};

using MessageHook = std::function<void(Kind kind, const QString &text)>;
// Answers a question in place of the box: true for OK.
using QuestionHook = std::function<bool(const QString &text)>;

// Replace the boxes with the hooks; an empty hook restores the boxes.
void setMessageHook(MessageHook hook);
void setQuestionHook(QuestionHook hook);

// A modal box captioned with the application title; returns when it is closed.
void showMessage(const QString &text);
void showErrorReport(const QString &text);
// A modal box with OK and Cancel and a question icon; true when OK was chosen.
bool askOkCancel(const QString &text);

} // namespace Dialogs
