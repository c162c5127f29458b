#pragma once

#include "Forms/Application/ReportWindows.h"

#include <QStringList>

namespace brevastol::test {

// The report manager window as a state: the first showManager opens it with its context
// and chosen report, later ones only bring it to the front, as the real one does.
class FakeReportWindows : public ReportWindows {
public:
    QStringList calls;
    bool isOpen = false;
    std::optional<ReportContext> context;
    std::optional<QString> editing;

    void showManager(ApplicationRuntime &, const std::optional<ReportContext> &newContext,
                     const std::optional<QString> &newEditing) override
    {
        if (isOpen) {
            calls.append(QStringLiteral("front"));
            return;
        }
        calls.append(QStringLiteral("open"));
        isOpen = true;
        context = newContext;
        editing = newEditing;
    }
    bool isManagerOpen() const override { return isOpen; }
    void closeManager() override
    {
        calls.append(QStringLiteral("close"));
        isOpen = false;
    }
};

} // namespace brevastol::test
