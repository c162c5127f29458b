/*
 * Ties a form to one shared AISettings object in a loop that runs one way. The developer's edits
 * go to its setters, its change signals lead to refresh(), and refresh() rewrites texts and
 * visibility from the settings. The handlers listen to textEdited and activated, which Qt emits
 * for user actions and not for programmatic changes, so filling the fields does not write back.
 * Whether the key is readable is the one piece of state kept in the tab itself. The sections must
 * all be built before the first refresh(), which uses their widgets unchecked.
 */
#include "preferences/AssistantSettingsTab.h"

#include "Kit/LookColors.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/BrevastolError.h"
#include "Support/DesktopHost.h"
#include "Support/Logbook.h"
#include "preferences/SettingsSection.h"
#include "preferences/StatusLine.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using Provider = AISettings::Provider;

// The colour is looked up in the widget's palette at the moment of the call.
QColor hue(const QWidget *widget, LookColors::Hue hue)
{
    return LookColors::from(widget->palette()).hue(hue);
}

// Sets a field's text only when it differs, so the developer's cursor stays where it is.
void showText(QLineEdit *field, const QString &text)
{
    // Typing in a field stores the text and can lead straight back here through a change signal.
    // The texts are then equal and setText(), which would move the cursor to the end, is skipped.
    if (field->text() != text)
        field->setText(text);
}

QLineEdit *textField(const QString &placeholder)
{
    auto *field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    field->setClearButtonEnabled(false);
    return field;
}

} // namespace

// The order here is the order in the picker. The id is what gets stored as the model, the name is
// what the picker shows, and the note appears under it while that entry is chosen. An id must be
// unique and must differ from otherTag, because entries are found by it.
QList<AISettings::Choice> AssistantSettingsTab::modelChoices()
{
    return {
        {QStringLiteral("claude-opus-5"), QStringLiteral("Claude Opus 5"),
         QStringLiteral("The most capable, and the dearest. Worth it when the description is long or the business is unusual.")},
        {QStringLiteral("claude-sonnet-5"), QStringLiteral("Claude Sonnet 5"),
         QStringLiteral("The balance, and what this starts on: a good data model in well under a minute, at a fraction of a cent.")},
        {QStringLiteral("claude-haiku-4-5"), QStringLiteral("Claude Haiku 4.5"),
         QStringLiteral("The quickest and the cheapest. Fine for a small, ordinary business; it guesses less well when the "
                        "description is vague.")},
    };
}

// There is no default case, so a compiler that checks enum switches can point out a provider added
// without a title. The empty return is for a value outside the enum.
QString AssistantSettingsTab::providerTitle(Provider provider)
{
    switch (provider) {
    case Provider::anthropic: return QStringLiteral("Anthropic");
    case Provider::openai: return QStringLiteral("OpenAI");
    case Provider::custom: return QStringLiteral("Anything OpenAI-compatible");
    case Provider::apple: return QStringLiteral("The on-device model, on this computer");
    }
    return {};
}

// The match is exact, including case. "claude-haiku-4-5" gives itself back, while an empty model
// or a name of one's own gives otherTag, so the result can be found in the picker in every case.
QString AssistantSettingsTab::pickerTag(const QString &model)
{
    for (const AISettings::Choice &choice : modelChoices()) {
        if (choice.id == model)
            return choice.id;
    }
    return otherTag;
}

// An empty string and no value mean different things: the first clears the stored model, the
// second leaves it alone. With "claude-sonnet-5" stored, choosing "claude-opus-5" returns that id
// and choosing "Other…" returns an empty string. With "my-model" stored, choosing "Other…" returns
// none.
std::optional<QString> AssistantSettingsTab::modelAfterChoosing(const QString &tag, const QString &model)
{
    if (tag != otherTag)
        return tag;
    // "Other…" clears a listed model so a name can be typed; a name of one's own stays.
    if (pickerTag(model) != otherTag)
        return QString();
    return std::nullopt;
}

AssistantSettingsTab::AssistantSettingsTab(AISettings &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(18);
    column->addWidget(makeWhoAnswers());
    m_account = makeAccount();
    column->addWidget(m_account);
    column->addWidget(makeWhatFor());
    column->addStretch(1);

    // A provider changed anywhere brings its own model and key with it.
    connect(&m_settings, &AISettings::providerChanged, this, [this] {
        // The reload has to come first, or the fields would be filled with the previous provider's
        // model and key.
        m_settings.reloadForProvider();
        refresh();
    });
    // One loop can connect all four because the signals share a signature, and so their pointers
    // share a type. Each leads to the full refresh, as the rows depend on several settings at
    // once.
    for (const auto signal : {&AISettings::modelChanged, &AISettings::endpointChanged, &AISettings::keyChanged,
                              &AISettings::keyStoreProblemChanged})
        connect(&m_settings, signal, this, &AssistantSettingsTab::refresh);
    // The first fill is made by hand, since no change signal announces the values already in the
    // settings.
    refresh();
}

SettingsSection *AssistantSettingsTab::makeWhoAnswers()
{
    auto *section = new SettingsSection(QStringLiteral("Who answers"), this);
    m_provider = new QComboBox;
    // A model of its own gives access to each item's flags, which is how an entry is disabled. It
    // is parented to the combo box because setModel() does not take ownership.
    auto *items = new QStandardItemModel(m_provider);
    // Rows must follow allProviders() exactly, without skipping one: refresh() uses a provider's
    // position in that list as its row number.
    for (const Provider provider : AISettings::allProviders()) {
        auto *item = new QStandardItem(providerTitle(provider));
        item->setData(AISettings::rawValue(provider), Qt::UserRole);
        // The on-device model keeps its place, greyed where the system has none.
        if (!AISettings::isOffered(provider))
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        items->appendRow(item);
    }
    m_provider->setModel(items);
    // The entry's raw value is turned back into a provider, and one that is not recognised is
    // ignored. Selecting a row in refresh() does not come through here, as activated is emitted
    // only for the user's choice.
    connect(m_provider, &QComboBox::activated, this, [this](int index) {
        if (const std::optional<Provider> provider = AISettings::providerFromRawValue(
                m_provider->itemData(index, Qt::UserRole).toString()))
            m_settings.setProvider(*provider);
    });
    section->addRow(QStringLiteral("Provider"), m_provider);
    m_explanation = ReportViewKit::label({}, LookFont::TextStyle::callout, ReportViewKit::Tone::secondary);
    m_explanation->setWordWrap(true);
    auto *explanationRow = new QWidget;
    auto *explanationLine = new QHBoxLayout(explanationRow);
    explanationLine->setContentsMargins(0, 2, 0, 6);
    explanationLine->addWidget(m_explanation);
    section->addRow(explanationRow);
    m_privacy = new StatusLine;
    section->addFooterWidget(m_privacy);
    return section;
}

// Builds the rows for all providers once and keeps pointers to those that come and go; refresh()
// decides which are visible. Two line edits, one for a name under "Other…" and one for the
// typed-model providers, write the same model setting but are never shown together.
SettingsSection *AssistantSettingsTab::makeAccount()
{
    auto *section = new SettingsSection(QStringLiteral("The account"), this);
    m_address = textField(AISettings::defaultEndpoint());
    connect(m_address, &QLineEdit::textEdited, this, [this](const QString &text) { m_settings.setEndpoint(text); });
    m_addressRow = section->addRow(QStringLiteral("Address"), m_address);

    m_modelPicker = new QComboBox;
    for (const AISettings::Choice &choice : modelChoices())
        m_modelPicker->addItem(choice.name, choice.id);
    // The separator counts as an entry, so with three models it is row 3 and "Other…" is row 4.
    // Entries are looked up by their data, not by a row number.
    m_modelPicker->insertSeparator(m_modelPicker->count());
    m_modelPicker->addItem(QStringLiteral("Other…"), otherTag);
    connect(m_modelPicker, &QComboBox::activated, this, [this](int index) {
        const std::optional<QString> model = modelAfterChoosing(m_modelPicker->itemData(index).toString(), m_settings.model());
        if (model)
            m_settings.setModel(*model);
        // Choosing "Other…" on a name of one's own changes nothing, yet the picker must show it.
        refresh();
    });
    m_modelPickerRow = section->addRow(QStringLiteral("Model"), m_modelPicker);
    m_choiceNote = SettingsSection::captionText({});
    auto *noteRow = new QWidget;
    auto *noteLine = new QHBoxLayout(noteRow);
    noteLine->setContentsMargins(0, 0, 0, 4);
    noteLine->addWidget(m_choiceNote);
    m_choiceNoteRow = section->addRow(noteRow);
    m_name = textField(AISettings::defaultModel(Provider::anthropic));
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) { m_settings.setModel(text); });
    m_nameRow = section->addRow(QStringLiteral("Name"), m_name);
    m_nameHint = section->addRow(SettingsSection::captionText(QStringLiteral(
        "Exactly as the provider spells it — a name with a typo in it comes back as a failed request, not as a red field.")));

    // The placeholder depends on the provider, so refresh() supplies it.
    m_modelField = textField({});
    connect(m_modelField, &QLineEdit::textEdited, this, [this](const QString &text) { m_settings.setModel(text); });
    m_modelFieldRow = section->addRow(QStringLiteral("Model"), m_modelField);

    m_key = new QLineEdit;
    m_key->setEchoMode(QLineEdit::Password);
    // Only the developer's own typing reaches the keyring, never a provider switch's reload.
    connect(m_key, &QLineEdit::textEdited, this, [this](const QString &text) { m_settings.setKey(text); });
    m_eye = new QToolButton;
    m_eye->setAutoRaise(true);
    // Clicking the eye does not take the focus from the key field, so typing can go on; the Tab
    // key still reaches it.
    m_eye->setFocusPolicy(Qt::TabFocus);
    connect(m_eye, &QToolButton::clicked, this, [this] {
        m_showsKey = !m_showsKey;
        refreshEye();
    });
    auto *keyLine = new QHBoxLayout;
    keyLine->setSpacing(6);
    keyLine->addWidget(m_key, 1, Qt::AlignVCenter);
    keyLine->addWidget(m_eye, 0, Qt::AlignVCenter);
    section->addRow(QStringLiteral("Key"), keyLine);
    m_keyProblem = SettingsSection::captionText({});
    ReportViewKit::setTextColor(m_keyProblem, hue(this, LookColors::Hue::red));
    section->addRow(m_keyProblem);

    m_keyHelp = section->addFooterText({});
    m_keyPage = new QPushButton(QStringLiteral("Open the page where keys are made"));
    m_keyPage->setFlat(true);
    m_keyPage->setCursor(Qt::PointingHandCursor);
    m_keyPage->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0; border: none; color: %1; }")
                                 .arg(ReportViewKit::color(this, ReportViewKit::Tone::accent).name()));
    // The provider is read at the click, so this one connection serves whichever is selected. A
    // failure to open the page is logged here, because an exception must not leave a slot and
    // travel through Qt's event loop.
    connect(m_keyPage, &QPushButton::clicked, this, [this] {
        const std::optional<QString> page = AISettings::keyPage(m_settings.provider());
        if (!page)
            return;
        try {
            desktopHost()->openURL(QUrl(*page));
        } catch (const BrevastolError &error) {
            Logbook::shared().warning(error.message(), QStringLiteral("ide"));
        }
    });
    section->addFooterWidget(m_keyPage, Qt::AlignLeft);
    section->addFooterText(QStringLiteral("The key is kept in this computer’s keyring — never in a project, never in a file, "
                                          "and never inside anything you build. A project travels through Git; a key must not."));
    // Gives the eye its first icon and tooltip; both the key field and the button have to exist by
    // now.
    refreshEye();
    return section;
}

SettingsSection *AssistantSettingsTab::makeWhatFor()
{
    auto *section = new SettingsSection(QStringLiteral("What this is for"), this);
    m_readiness = new StatusLine;
    section->addRow(m_readiness);
    section->addFooterText(QStringLiteral(
        "One job only: turning a description of a business into a first project — tables, relationships, windows and the "
        "obvious scripts. After that it is yours, and Brevastol asks nobody anything. There is no assistant sitting in the "
        "IDE while you work: help with a project is best given by something that can read the whole project folder, run "
        "the tests and regenerate — which is exactly what the plain-text format was designed for."));
    return section;
}

// The icon and tooltip describe what the next click will do, not the present state. The echo mode
// changes only how the key is drawn, never its text.
void AssistantSettingsTab::refreshEye()
{
    m_key->setEchoMode(m_showsKey ? QLineEdit::Normal : QLineEdit::Password);
    m_eye->setIcon(SymbolImage::icon(m_showsKey ? QStringLiteral("eye.slash") : QStringLiteral("eye")));
    m_eye->setToolTip(m_showsKey ? QStringLiteral("Hide it again") : QStringLiteral("Show it"));
}

// Derives the whole form from the settings and stores nothing in them, so extra calls are
// harmless. Hidden rows are updated too, and are therefore right when they next appear.
void AssistantSettingsTab::refresh()
{
    const Provider provider = m_settings.provider();
    m_provider->setCurrentIndex(int(AISettings::allProviders().indexOf(provider)));
    m_explanation->setText(AISettings::explanation(provider));
    const bool onDevice = provider == Provider::apple;
    m_privacy->setContent(onDevice ? QStringLiteral("lock.laptopcomputer") : QStringLiteral("network"),
                          m_settings.privacyNote(),
                          onDevice ? ReportViewKit::color(this, ReportViewKit::Tone::secondary)
                                   : hue(this, LookColors::Hue::orange));

    // The on-device model hides the whole section. Otherwise a listed Anthropic model shows the
    // picker and its note, an unlisted one the picker, name and hint, OpenAI the plain model
    // field, and a custom provider that field and the address.
    m_account->setVisible(!onDevice);
    m_addressRow->setVisible(provider == Provider::custom);
    showText(m_address, m_settings.endpoint());
    const bool picks = provider == Provider::anthropic;
    const QString tag = pickerTag(m_settings.model());
    const bool isOther = tag == otherTag;
    m_modelPickerRow->setVisible(picks);
    m_modelPicker->setCurrentIndex(m_modelPicker->findData(tag));
    m_choiceNoteRow->setVisible(picks && !isOther);
    // Under "Other…" no id matches and the note keeps its last text, which does not matter because
    // its row is hidden.
    for (const AISettings::Choice &choice : modelChoices()) {
        if (choice.id == tag)
            m_choiceNote->setText(choice.note);
    }
    m_nameRow->setVisible(picks && isOther);
    m_nameHint->setVisible(picks && isOther);
    // The same model goes into both line edits, whichever is visible; the one being typed in
    // already holds it and is left untouched.
    showText(m_name, m_settings.model());
    m_modelFieldRow->setVisible(provider == Provider::openai || provider == Provider::custom);
    m_modelField->setPlaceholderText(AISettings::defaultModel(provider));
    showText(m_modelField, m_settings.model());
    showText(m_key, m_settings.key());
    m_keyProblem->setText(m_settings.keyStoreProblem().value_or(QString()));
    m_keyProblem->setVisible(m_settings.keyStoreProblem().has_value());
    const std::optional<QString> help = AISettings::keyHelp(provider);
    m_keyHelp->setText(help.value_or(QString()));
    m_keyHelp->setVisible(help.has_value());
    m_keyPage->setVisible(AISettings::keyPage(provider).has_value());

    // Having no problem to report is what counts as ready; otherwise the problem's own text is
    // shown.
    if (const std::optional<QString> problem = m_settings.readinessProblem())
        m_readiness->setContent(QStringLiteral("exclamationmark.triangle"), *problem, hue(this, LookColors::Hue::orange));
    else
        m_readiness->setContent(QStringLiteral("checkmark.circle"),
                                QStringLiteral("Ready — the assistant is offered when a project is created."),
                                hue(this, LookColors::Hue::green));
}

} // namespace brevastol

#include "moc_AssistantSettingsTab.cpp"
