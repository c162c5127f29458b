/*
 * Reads and writes hex colour texts, and turns a background's stored texts into a brush and a
 * light-or-dark answer. A text is trimmed, loses its optional "#", and is parsed into one number
 * that is split into channels. The stored texts are parsed again on each use, so an unreadable one
 * stays in the background as written and is replaced by white only when a colour is needed.
 */
#include "FormModel/Look/FormBackground.h"

#include "FormModel/FormReading.h"

#include <QBrush>
#include <QColor>
#include <QLinearGradient>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

// Blanks are every Unicode space separator and the tab; line breaks are not blanks,
// so a colour text followed by a line break is no colour.
bool isBlank(QChar character)
{
    return character == u'\t' || character.category() == QChar::Separator_Space;
}

int hexDigit(QChar character)
{
    const char16_t c = character.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Six characters read as one unsigned hexadecimal number, the way colour texts have
// always been read here: six digits; a plus sign in place of the first digit; or a
// minus sign followed by five zeros, which is zero. Nothing else is a number.
std::optional<quint32> sixDigitNumber(QStringView text)
{
    QStringView digits = text;
    // Taking the first character needs a non-empty text; readColor has already checked for six
    // characters.
    const bool minus = text.front() == u'-';
    if (minus || text.front() == u'+')
        digits = text.sliced(1);
    quint32 value = 0;
    for (const QChar character : digits) {
        const int digit = hexDigit(character);
        if (digit < 0)
            return std::nullopt;
        // Each digit moves the earlier ones up four bits: "3A" gives 3, then 3 * 16 + 10 = 58. Six
        // digits at most reach 0xFFFFFF, so the value cannot overflow.
        value = value * 16 + quint32(digit);
    }
    // "-00000" passes as zero, while "-00001" is refused.
    if (minus && value != 0)
        return std::nullopt;
    return value;
}

// A component of 0.5 gives 127.5, which rounds to 128; 1.2 gives 306, which is held to 255.
int channel(double component)
{
    // A colour outside the sRGB range is written at the nearest edge of it, so the text
    // stays two digits per channel.
    return std::clamp(int(std::round(component * 255.0)), 0, 255);
}

} // namespace

QColor FormBackground::color(const QString &hexText)
{
    return readColor(hexText).value_or(QColor(Qt::white));
}

std::optional<QColor> FormBackground::readColor(const QString &hexText)
{
    qsizetype start = 0;
    qsizetype end = hexText.size();
    while (start < end && isBlank(hexText.at(start)))
        ++start;
    while (end > start && isBlank(hexText.at(end - 1)))
        --end;
    QStringView text = QStringView(hexText).sliced(start, end - start);
    // One "#" is dropped, and only after the outer blanks. A second one, or a blank behind the
    // first, counts towards the six characters and is then refused as no digit.
    if (text.startsWith(u'#'))
        text = text.sliced(1);
    if (text.size() != 6)
        return std::nullopt;
    const auto value = sixDigitNumber(text);
    if (!value)
        return std::nullopt;
    // The top byte is red: "#3A3F4B" gives red 58, green 63 and blue 75.
    return QColor::fromRgb(int((*value >> 16) & 0xFF), int((*value >> 8) & 0xFF), int(*value & 0xFF));
}

QString FormBackground::hex(const QColor &color)
{
    if (!color.isValid())
        return QStringLiteral("#FFFFFF");
    // Colours held in another model, such as HSV, are converted before their red, green and blue
    // are read.
    const QColor rgb = color.toRgb();
    return QString::asprintf("#%02X%02X%02X", channel(rgb.redF()), channel(rgb.greenF()), channel(rgb.blueF()));
}

double FormBackground::brightness(const QColor &color)
{
    // An invalid colour counts as white, matching the text that hex writes for it.
    if (!color.isValid())
        return 1;
    const QColor rgb = color.toRgb();
    return 0.299 * rgb.redF() + 0.587 * rgb.greenF() + 0.114 * rgb.blueF();
}

bool FormBackground::isLight() const
{
    const QColor first = color(startColor);
    // A solid background uses its start colour twice, so the kept end colour has no say. Solid
    // pure green averages 0.587 and is light; solid pure red averages 0.299 and is dark.
    const QColor second = style == Style::gradient ? color(endColor) : first;
    return (brightness(first) + brightness(second)) / 2 > 0.5;
}

QBrush FormBackground::swiftUIStyle() const
{
    if (style == Style::solid)
        return QBrush(color(startColor));
    QPointF from;
    QPointF to;
    switch (direction) {
    case Direction::topToBottom: from = {0.5, 0}; to = {0.5, 1}; break;
    case Direction::bottomToTop: from = {0.5, 1}; to = {0.5, 0}; break;
    case Direction::leftToRight: from = {0, 0.5}; to = {1, 0.5}; break;
    case Direction::diagonal: from = {0, 0}; to = {1, 1}; break;
    }
    QLinearGradient gradient(from, to);
    // The points above are fractions of the filled shape's box. Without this mode they would be
    // plain coordinates, and the whole gradient would fit within a single unit.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, color(startColor));
    gradient.setColorAt(1, color(endColor));
    return QBrush(gradient);
}

const QList<FormBackground::Preset> &FormBackground::presets()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Paper carries an end colour although it is solid.
    static const QList<Preset> list{
        {QStringLiteral("Paper"),
         {Style::solid, QStringLiteral("#FBFBFD"), QStringLiteral("#D8D8E8"), Direction::topToBottom}},
        {QStringLiteral("Slate"),
         {Style::gradient, QStringLiteral("#3A3F4B"), QStringLiteral("#22252E"), Direction::topToBottom}},
        {QStringLiteral("Dawn"),
         {Style::gradient, QStringLiteral("#FDF3E7"), QStringLiteral("#E7D9F2"), Direction::topToBottom}},
        {QStringLiteral("Steel"),
         {Style::gradient, QStringLiteral("#EEF1F5"), QStringLiteral("#D2D8E2"), Direction::topToBottom}},
        {QStringLiteral("Ink"),
         {Style::gradient, QStringLiteral("#2B3A55"), QStringLiteral("#1B2233"), Direction::diagonal}},
    };
    return list;
}

QJsonObject FormBackground::toJson() const
{
    return {
        {QStringLiteral("style"), style.toJson()},
        {QStringLiteral("startColor"), startColor},
        {QStringLiteral("endColor"), endColor},
        {QStringLiteral("direction"), direction.toJson()},
    };
}

FormBackground FormBackground::read(const JsonReader &reader)
{
    FormBackground background;
    background.style = Style::read(reader.member(QStringLiteral("style")));
    // The colour texts are not checked for being colours here; color decides that when they are
    // used.
    background.startColor = reader.string(QStringLiteral("startColor"));
    background.endColor = reader.string(QStringLiteral("endColor"));
    background.direction = Direction::read(reader.member(QStringLiteral("direction")));
    return background;
}

FormBackground FormBackground::fromJson(const QJsonValue &json)
{
    return readFormPart([&] { return read(JsonReader(json)); });
}

} // namespace brevastol
