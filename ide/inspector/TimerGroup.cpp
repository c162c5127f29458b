/*
 * Builds the settings of a timer object and keeps them in step with the model. Each control writes
 * its change through updateObject, and the body's show function reads the object again and fills
 * the controls with their signals blocked, so that showing never writes. Settings may be absent:
 * an absent interval shows as 1 second, absent repeats as on, and an absent automatic start as
 * off.
 */
#include "inspector/TimerGroup.h"

#include "Support/RuntimeText.h"
#include "inspector/KindRows.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace brevastol {

namespace TimerGroup {

double intervalShown(const ObjectSettings &settings)
{
    return settings.interval.value_or(1);
}

// The shortest interval stored is 0.1 seconds: 0.05, 0 and -3 all become 0.1, while 2.5 stays 2.5.
double storedInterval(double entered)
{
    return entered > 0.1 ? entered : 0.1;
}

bool repeatsShown(const ObjectSettings &settings)
{
    return settings.repeats.value_or(true);
}

void setRepeats(ObjectSettings &settings, bool repeats)
{
    settings.repeats = repeats;
}

// Off is stored as an absent value, which the checkbox also reads as off. Repeats can't be handled
// this way, since its absence means on and off has to be written out.
void setStartsWithForm(ObjectSettings &settings, bool starts)
{
    if (starts)
        settings.startsAutomatically = true;
    else
        settings.startsAutomatically.reset();
}

// The object's name goes in as it stands, so an object named Tick reads "form.Tick.enabled =
// true".
QString note(const QString &objectName)
{
    return T(QStringLiteral("Invisible while the application runs. Start and stop it with ")) + QStringLiteral("form.")
        + objectName + T(QStringLiteral(".enabled = true. It never interrupts a script that is "))
        + T(QStringLiteral("already running, and it stops with the window."));
}

InspectorGroup::View body(FormObjectInspectorModel &model, const QString &objectID)
{
    // The builder keeps its own copy of the id because it can run after this function has
    // returned, when the caller's string may be gone. The model is held by reference and must
    // outlive the body.
    return KindBody::view(QStringLiteral("timer"), [&model, id = objectID] {
        auto *body = new KindBody;
        auto *stack = new QVBoxLayout(body);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(8);
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(T(QStringLiteral("Every")), body));
        auto *interval = new QLineEdit(body);
        interval->setObjectName(QStringLiteral("interval"));
        interval->setFixedWidth(70);
        interval->setAlignment(Qt::AlignRight);
        row->addWidget(interval);
        row->addWidget(new QLabel(T(QStringLiteral("seconds")), body));
        row->addStretch(1);
        stack->addLayout(row);
        auto *repeats = new QCheckBox(T(QStringLiteral("Again and again")), body);
        repeats->setObjectName(QStringLiteral("repeats"));
        auto *starts = new QCheckBox(T(QStringLiteral("Start when the form opens")), body);
        starts->setObjectName(QStringLiteral("startsAutomatically"));
        stack->addWidget(repeats);
        stack->addWidget(starts);
        auto *explanation = KindRows::note(QString(), body, 9);
        stack->addWidget(explanation);

        const auto showInterval = [&model, id, interval](bool evenWhileTyping) {
            const std::optional<FormObject> object = model.object(id);
            if (!object)
                return;
            // At most 12 significant digits and no trailing zeros, so 1 shows as "1". The field's
            // locale is used here and for parsing, so a decimal comma that is shown can also be
            // read back.
            const QString text = interval->locale().toString(intervalShown(object->settings), 'g', 12);
            if (evenWhileTyping) {
                const QSignalBlocker blocker(interval);
                interval->setText(text);
            } else {
                KindRows::setText(interval, text);
            }
        };
        QObject::connect(interval, &QLineEdit::editingFinished, body, [&model, id, interval, showInterval] {
            bool ok = false;
            const double entered = interval->locale().toDouble(interval->text().trimmed(), &ok);
            // The locale can parse "inf" as a valid number, and it would pass the lower limit in
            // storedInterval, so it is turned away here. Rejected text leaves the stored interval
            // as it was.
            if (ok && std::isfinite(entered))
                model.updateObject(id, [entered](FormObject &object) { object.settings.interval = storedInterval(entered); });
            // Text that is no number, or a number brought up to the shortest interval,
            // shows what is stored.
            showInterval(true);
        });
        QObject::connect(repeats, &QCheckBox::toggled, body, [&model, id](bool on) {
            model.updateObject(id, [on](FormObject &object) { setRepeats(object.settings, on); });
        });
        QObject::connect(starts, &QCheckBox::toggled, body, [&model, id](bool on) {
            model.updateObject(id, [on](FormObject &object) { setStartsWithForm(object.settings, on); });
        });
        // An object that is no longer in the model leaves the controls unchanged.
        body->show = [&model, id, showInterval, repeats, starts, explanation] {
            const std::optional<FormObject> object = model.object(id);
            if (!object)
                return;
            showInterval(false);
            // The checkbox starts unchecked, so showing an absent repeats as on toggles it.
            // Unblocked, that would store an explicit true just by opening the inspector. Both
            // blockers last until the function ends.
            const QSignalBlocker repeatsBlocker(repeats);
            repeats->setChecked(repeatsShown(object->settings));
            const QSignalBlocker startsBlocker(starts);
            starts->setChecked(object->settings.startsAutomatically.value_or(false));
            explanation->setText(note(object->name));
        };
        return body;
    });
}

} // namespace TimerGroup

} // namespace brevastol
