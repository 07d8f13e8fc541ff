/*
 * Settings are held as name and value pairs in the order they were added, and reading, writing and
 * removing find their entry through indexOf. write leaves defaults out, so a reader must pass the
 * same default as the writer to get the value back. The JSON form tags each value with its type,
 * because pictures and fonts have no JSON type of their own.
 */
#include "mgPropertyBag.h"
#include "mgPicture.h"
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// A linear search that returns the first match, or -1; callers test for a negative result before
// indexing.
int mgPropertyBag::indexOf(const QString &name) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

static bool sameValue(const QVariant &a, const QVariant &b)
{
    // An invalid value equals nothing here, so write without a default stores what it is given
    // instead of dropping it.
    if (!a.isValid() || !b.isValid())
        return false;
    // Pictures compare by identity: two separately loaded copies of the same image count as
    // different, and the value is then stored.
    if (a.metaType() == QMetaType::fromType<mgPicture>() || b.metaType() == QMetaType::fromType<mgPicture>())
        return a.value<mgPicture>() == b.value<mgPicture>();
    return a == b;
}

QVariant mgPropertyBag::read(const QString &name, const QVariant &defaultValue) const
{
    const int i = indexOf(name);
    return i < 0 ? defaultValue : m_items[i].second;
}

void mgPropertyBag::write(const QString &name, const QVariant &value, const QVariant &defaultValue)
{
    const int i = indexOf(name);
    const bool omit = sameValue(value, defaultValue)
        || (value.metaType() == QMetaType::fromType<mgPicture>() && value.value<mgPicture>().isNull());
    // Going back to the default has to remove the earlier entry, or read would still return the
    // old value. A null picture is left out whatever the default is.
    if (omit) {
        if (i >= 0)
            m_items.remove(i);
        return;
    }
    if (i >= 0)
        m_items[i].second = value;
    else
        m_items.append({name, value});
}

bool mgPropertyBag::contains(const QString &name) const { return indexOf(name) >= 0; }

void mgPropertyBag::remove(const QString &name)
{
    const int i = indexOf(name);
    if (i >= 0)
        m_items.remove(i);
}

QStringList mgPropertyBag::names() const
{
    QStringList out;
    for (const auto &it : m_items)
        out << it.first;
    return out;
}

QByteArray mgPropertyBag::toJson() const
{
    // An array, unlike a JSON object, keeps the order of the entries.
    QJsonArray arr;
    for (const auto &[name, v] : m_items) {
        QJsonObject o;
        o["name"] = name;
        if (v.metaType() == QMetaType::fromType<mgPicture>()) {
            o["type"] = "picture";
            o["value"] = QString::fromLatin1(v.value<mgPicture>().toBytes().toBase64());
        } else if (v.metaType() == QMetaType::fromType<QFont>()) {
            o["type"] = "font";
            o["value"] = v.value<QFont>().toString();
        } else if (v.metaType() == QMetaType::fromType<bool>()) {
            o["type"] = "bool";
            o["value"] = v.toBool();
        } else if (v.metaType() == QMetaType::fromType<QString>()) {
            o["type"] = "text";
            o["value"] = v.toString();
        } else {
            o["type"] = "number";
            o["value"] = v.toDouble();
        }
        arr.append(o);
    }
    return QJsonDocument(arr).toJson(QJsonDocument::Compact);
}

mgPropertyBag mgPropertyBag::fromJson(const QByteArray &json, bool *ok)
{
    mgPropertyBag bag;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    // After a parse error the document holds no array, so the loop does not run and the bag comes
    // back empty, whether or not the caller asked for `ok`.
    if (ok)
        *ok = err.error == QJsonParseError::NoError && doc.isArray();
    for (const auto &item : doc.array()) {
        const QJsonObject o = item.toObject();
        const QString type = o["type"].toString();
        QVariant v;
        if (type == "picture")
            v = QVariant::fromValue(mgPicture::fromBytes(QByteArray::fromBase64(o["value"].toString().toLatin1())));
        else if (type == "font") {
            QFont f;
            f.fromString(o["value"].toString());
            v = f;
        } else if (type == "bool")
            v = o["value"].toBool();
        else if (type == "text")
            v = o["value"].toString();
        else {
            const double d = o["value"].toDouble();
            // Whole numbers in the signed or unsigned 32-bit range come back as qint64, so
            // 2147483663 stays an integer a colour reader can take; 3.5 stays a double. The range
            // is tested first, which keeps the cast to qint64 within bounds.
            v = (d >= -2147483648.0 && d <= 4294967295.0 && d == qint64(d)) ? QVariant(qint64(d)) : QVariant(d);
        }
        // Entries are appended directly, not through write, as no defaults are known here.
        bag.m_items.append({o["name"].toString(), v});
    }
    return bag;
}
