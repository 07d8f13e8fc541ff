#pragma once

#include <QObject>
#include <QPointer>

// A guarded pointer to an object of a QObject class T that may be asked at any moment, the object's own destruction
// included. QPointer<T> turns null only once the QObject part of its object is destroyed; before that, while the
// destructors of the object's own classes run (a widget being destroyed loses the keyboard, hides and sends events to
// every filter on the way), its data(), its comparisons and its conversion cast an object that is no longer a T, which
// the language does not allow. This one holds the object as a QObject: is() compares addresses, casting nothing, and
// get() gives the object as a T only while it still is one (null from the moment its destruction has left T).
template <typename T>
class LivePointer {
public:
    LivePointer() = default;
    LivePointer(T *p) : m_p(p) {}
    LivePointer &operator=(T *p)
    {
        m_p = p;
        return *this;
    }

    // The object while it is whole, else null.
    T *get() const { return qobject_cast<T *>(m_p.data()); }
    // True when `o` is the object (also while it is being destroyed); never for null.
    bool is(const QObject *o) const { return o && m_p.data() == o; }
    bool isNull() const { return m_p.isNull(); }

private:
    QPointer<QObject> m_p;
};
