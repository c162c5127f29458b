#pragma once

#include "FormModel/Look/LookFont.h"
#include "Kit/Views/ReportViewKit.h"

#include <QWidget>
#include <exception>
#include <functional>

class QLabel;
class QPushButton;

namespace brevastol {

class AISettings;
class ApplicationDialogs;

// The pieces the new-project sheet and the assistant window are built of: rounded panels,
// texts that wrap, a label with a symbol in front, and the line that says where a
// description goes.
namespace AssistantViewKit {

using ReportViewKit::Tone;

// A rounded rectangle behind the panel's content, in colours taken from the palette
// whenever it is drawn, so that a change of appearance carries through.
class Panel : public QWidget {
    Q_OBJECT
public:
    enum class Fill {
        // The faintest label colour at a quarter of its strength: cards and previews.
        faint,
        // Orange at 8 %: what had to be left out.
        warning,
        // The paper of text with a thin faint line around it: editors and grouped forms.
        paper,
    };

    Panel(Fill fill, double radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Fill m_fill;
    double m_radius;
};

// The orange of warnings in the widget's appearance.
QColor orange(const QWidget *widget);

// A text in a text style that wraps over as many lines as it needs.
QLabel *wrapped(const QString &text, LookFont::TextStyle style, Tone tone = Tone::primary,
                FontWeight weight = FontWeight::regular, QWidget *parent = nullptr);
// The same, with the phrases between double asterisks in bold.
QLabel *starred(const QString &text, LookFont::TextStyle style, Tone tone = Tone::primary, QWidget *parent = nullptr);
// Sets a label's text colour.
void paint(QLabel *label, const QColor &color);
// A borderless button drawn like a link in the colour given (the accent colour when none
// is), in the callout font, with a symbol in front when one is named.
QPushButton *link(const QString &title, const QString &symbol = QString(), QColor color = QColor(),
                  QWidget *parent = nullptr);

// A symbol in front of a text that wraps, both in one colour.
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(LookFont::TextStyle style, FontWeight weight = FontWeight::regular, QWidget *parent = nullptr);

    void setContent(const QString &symbol, const QString &text, const QColor &color);
    QString symbol() const { return m_symbolName; }
    QString text() const;
    QColor color() const { return m_color; }
    QLabel *textLabel() const { return m_text; }

private:
    QString m_symbolName;
    QColor m_color;
    QLabel *m_symbol = nullptr;
    QLabel *m_text = nullptr;
};

// The alert of a step that failed: "That did not work", the failure's sentence and "All right".
// Returns when it has been answered; without dialogs it shows nothing.
void showFailure(ApplicationDialogs *dialogs, const QString &failure);
// What the failure alert says of an error: a BrevastolError's sentence, any other error's text.
QString failureSentence(const std::exception &error);

// Where the developer's description goes (`AISettings::privacyNote`): behind a laptop in the
// secondary colour for the on-device model, behind the network in orange for every service
// reached over the network. It follows the provider while it is shown.
SymbolLabel *privacyLabel(AISettings &settings, QWidget *parent = nullptr);

} // namespace AssistantViewKit

} // namespace brevastol
