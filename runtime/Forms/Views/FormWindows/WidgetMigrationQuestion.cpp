#include "Forms/Views/FormWindows/WidgetMigrationQuestion.h"

#include "Forms/Views/FormWindows/WidgetApplicationDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace brevastol {

namespace {

constexpr auto goesAhead = "goesAhead";
constexpr int summaryInset = 6;
// The summary's font against the message's: 11 points against 13.
constexpr double summaryFontScale = 11.0 / 13.0;

// The lines a text takes in a column of the given width, each paragraph wrapped at its words.
int shownLines(const QString &text, const QFontMetrics &metrics, int width)
{
    int lines = 0;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        const QRect box = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, paragraph);
        lines += std::max(1, (box.height() + metrics.lineSpacing() / 2) / metrics.lineSpacing());
    }
    return lines;
}

// The plan's steps and warnings, one a line, to be read and copied but not changed.
QPlainTextEdit *summaryView(const QString &summary, QWidget *parent)
{
    auto *view = new QPlainTextEdit(summary, parent);
    view->setObjectName(QLatin1String(WidgetMigrationQuestion::summaryName));
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The small size of the desktop's font, as the small print under the message's texts.
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * summaryFontScale);
    view->setFont(font);
    view->document()->setDocumentMargin(summaryInset);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setFrameShape(QFrame::StyledPanel);
    view->setFrameShadow(QFrame::Sunken);
    // As tall as its lines need, wrapped ones included and as far apart as this desktop's
    // font sets them, so a short plan never scrolls; a long one scrolls within the bound.
    const QFontMetrics metrics = view->fontMetrics();
    const int textWidth = WidgetMigrationQuestion::summaryWidth - 2 * view->frameWidth() - 2 * summaryInset;
    const int lineHeight = std::max(16, metrics.lineSpacing());
    view->setFixedSize(WidgetMigrationQuestion::summaryWidth,
                       MigrationConsent::summaryHeight(shownLines(summary, metrics, textWidth), lineHeight)
                           + 2 * view->frameWidth());
    return view;
}

} // namespace

QMessageBox *WidgetMigrationQuestion::makeQuestion(const MigrationPlan &plan, const QString &applicationName,
                                                   bool includesDataUpdate, QWidget *parent)
{
    auto *question = new QMessageBox(parent);
    question->setWindowModality(Qt::ApplicationModal);
    question->setWindowTitle(applicationName);
    question->setIcon(QMessageBox::Warning);
    question->setTextFormat(Qt::PlainText);
    question->setText(MigrationConsent::messageText(applicationName));
    question->setInformativeText(MigrationConsent::informativeText(includesDataUpdate));
    WidgetApplicationDialogs::placeUnderTexts(*question, summaryView(MigrationConsent::summary(plan), question));
    const QStringList titles = MigrationConsent::buttonTitles();
    QPushButton *update = question->addButton(titles.value(0), QMessageBox::AcceptRole);
    update->setProperty(goesAhead, true);
    QPushButton *quit = question->addButton(titles.value(1), QMessageBox::RejectRole);
    question->setDefaultButton(update);
    question->setEscapeButton(quit);
    return question;
}

bool WidgetMigrationQuestion::answer(const QMessageBox &question)
{
    const QAbstractButton *clicked = question.clickedButton();
    return clicked && clicked->property(goesAhead).toBool();
}

bool WidgetMigrationQuestion::ask(const MigrationPlan &plan, const QString &applicationName, bool includesDataUpdate)
{
    const QPointer<QMessageBox> question = makeQuestion(plan, applicationName, includesDataUpdate);
    question->exec();
    if (!question)
        return false;
    const bool goAhead = answer(*question);
    delete question.data();
    return goAhead;
}

} // namespace brevastol
