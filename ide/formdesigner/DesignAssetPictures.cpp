/*
 * Decodes picture bytes and keeps each answer, also a failed one, in a cache of limited size;
 * picture looks there first and calls decoded on a miss.
 */
#include "formdesigner/DesignAssetPictures.h"

#include <QBuffer>
#include <QCache>
#include <QCryptographicHash>
#include <QImageReader>

namespace brevastol::DesignAssetPictures {

namespace {

// The answers of the last pictures drawn, counted in kilobytes of decoded pixels.
QCache<QString, std::optional<QImage>> &kept()
{
    // The limit is in kilobytes, matching the cost in picture: 256 * 1024 of them are 256
    // megabytes.
    static QCache<QString, std::optional<QImage>> cache(256 * 1024);
    return cache;
}

std::optional<QImage> decoded(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(allocationLimitMegabytes);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

std::optional<QImage> picture(const QString &name, const QByteArray &bytes)
{
    const QString key = name + QLatin1Char('\n')
                        + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    if (const std::optional<QImage> *found = kept().object(key))
        return *found;
    auto answer = std::make_unique<std::optional<QImage>>(decoded(bytes));
    // Copied out first, because the cache takes ownership and deletes the answer at once if its
    // cost is over the limit.
    const std::optional<QImage> result = *answer;
    // At least 1, so small pictures and failures count too; 1000 by 500 pixels of 4 bytes cost
    // 1953.
    const qsizetype cost = result ? std::max<qsizetype>(1, result->sizeInBytes() / 1024) : 1;
    kept().insert(key, answer.release(), cost);
    return result;
}

int keptCount()
{
    return int(kept().count());
}

void forget()
{
    kept().clear();
}

} // namespace brevastol::DesignAssetPictures
