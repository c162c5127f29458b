#pragma once

#include "Forms/Application/ApplicationDialogs.h"

#include <QList>

namespace brevastol::test {

// Alerts answered from a script of answers, first to last, without showing anything.
// Every request is kept. With no scripted answer left, an alert is answered with its
// first button (none when it has no buttons) and counted as unscripted, so a test can
// tell an alert it did not expect.
class FakeApplicationDialogs : public ApplicationDialogs {
public:
    QList<AlertRequest> requests;
    QList<AlertAnswer> answers;
    int unscripted = 0;

    AlertAnswer runAlert(const AlertRequest &request) override
    {
        requests.append(request);
        if (!answers.isEmpty())
            return answers.takeFirst();
        ++unscripted;
        AlertAnswer answer;
        if (!request.buttons.isEmpty())
            answer.button = 0;
        answer.text = request.textField.value_or(QString());
        return answer;
    }

    // File panels are answered from their own script of paths; with none left, as cancelled.
    QList<FilePanelRequest> fileRequests;
    QList<std::optional<QString>> fileAnswers;

    std::optional<QString> chooseFile(const FilePanelRequest &request) override
    {
        fileRequests.append(request);
        return fileAnswers.isEmpty() ? std::nullopt : fileAnswers.takeFirst();
    }

    // Scripted answers: the button of that index, or typing a text and choosing the first button.
    void answerWithButton(qsizetype index) { answers.append({index, QString()}); }
    void answerWithText(const QString &text) { answers.append({qsizetype(0), text}); }
    void answerWithNoButton() { answers.append({std::nullopt, QString()}); }
};

} // namespace brevastol::test
