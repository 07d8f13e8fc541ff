// The window's thread paints its fills itself: a large translucent fill, long lines, a smooth scaling and a
// conversion of a large picture painted there hand nothing to Qt's pool of painting threads (which the window's
// thread would wait for). On Qt 6.4 another thread's fills still go to the pool: the look at the pool's threads sees
// them; Qt 6.8's own setting keeps every thread's fills off the pool. And the program's answer for the window's
// thread is given for the pool Qt 6.4's painting asks only: every other pool, and any other thread, gets Qt's own.
#include "DisplayPaint.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <functional>

namespace {
// How many threads of Qt's pools the program has now (each is named so).
int pooledThreads()
{
    int n = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Thread (pooled)")
            ++n;
    }
    return n;
}

QImage picture(QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    QImage image(1600, 1200, format);
    image.fill(Qt::white);
    return image;
}

void translucentFill(QImage &image)
{
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(0, 40, 80, 60));
}

void longLines(QImage &image)
{
    QPainter p(&image);
    p.setPen(QPen(QColor(10, 20, 30, 128), 0));
    for (int x = 0; x < image.width(); x += 40)
        p.drawLine(x, 0, x, image.height() - 1);
}

void smoothScaling(QImage &image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, 700, 500), picture(QImage::Format_RGB32));
}

void conversion(QImage &image) { image = image.convertToFormat(QImage::Format_RGB888); }
} // namespace

class TestWindowPaint : public QObject {
    Q_OBJECT
private slots:
    void windowsFillsStayOnItsThread_data()
    {
        QTest::addColumn<std::function<void(QImage &)>>("paint");
        QTest::newRow("translucent fill") << std::function<void(QImage &)>(translucentFill);
        QTest::newRow("long lines") << std::function<void(QImage &)>(longLines);
        QTest::newRow("smooth scaling") << std::function<void(QImage &)>(smoothScaling);
        QTest::newRow("conversion") << std::function<void(QImage &)>(conversion);
    }
    void windowsFillsStayOnItsThread()
    {
        QFETCH(std::function<void(QImage &)>, paint);
        QImage image = picture();
        paint(image);
        QCOMPARE(pooledThreads(), 0);
    }

    // After the fills: the pool's threads it starts stay a while. Where Qt has its own setting for it
    // (QT_NO_GUI_THREADPOOL, honoured by Qt 6.8), no thread's fills go to the pool; on Qt 6.4 another thread's still
    // do, and the look at the pool's threads sees them.
    void anotherThreadsFills()
    {
        QImage image = picture();
        QThread *other = QThread::create([&image] { translucentFill(image); });
        other->start();
        QVERIFY(other->wait(60000));
        delete other;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        QCOMPARE(pooledThreads(), 0);
#else
        QVERIFY(pooledThreads() > 0);
#endif
    }

    // After the look at the pool's threads: the pools asked here start threads of their own.
    void whoseThreadsAPoolHas_data()
    {
        QTest::addColumn<bool>("common");   // the application's common pool, or a pool of its own
        QTest::addColumn<QString>("asked"); // of the window's thread, a thread of the pool, another thread
        QTest::addColumn<bool>("answer");
        // Qt 6.4's painting asks the common pool of the window's thread: the window's thread paints its fills itself.
#if QT_VERSION < QT_VERSION_CHECK(6, 6, 0)
        QTest::newRow("the common pool, of the window's thread") << true << "window" << true;
#else
        QTest::newRow("the common pool, of the window's thread") << true << "window" << false;
#endif
        QTest::newRow("the common pool, of its own thread") << true << "pooled" << true;
        QTest::newRow("the common pool, of another thread") << true << "other" << false;
        QTest::newRow("another pool, of the window's thread") << false << "window" << false;
        QTest::newRow("another pool, of its own thread") << false << "pooled" << true;
        QTest::newRow("another pool, of another thread") << false << "other" << false;
    }
    void whoseThreadsAPoolHas()
    {
        QFETCH(bool, common);
        QFETCH(QString, asked);
        QFETCH(bool, answer);
        QThreadPool own;
        QThreadPool *pool = common ? QThreadPool::globalInstance() : &own;
        bool said = !answer;
        if (asked == QLatin1String("window")) {
            said = pool->contains(QThread::currentThread());
        } else if (asked == QLatin1String("pooled")) {
            // Asked on the pool's thread itself, while it runs the pool's work.
            pool->start([&said, pool] { said = pool->contains(QThread::currentThread()); });
            pool->waitForDone();
        } else {
            QThread *other = QThread::create([&said, pool] { said = pool->contains(QThread::currentThread()); });
            other->start();
            QVERIFY(other->wait(60000));
            delete other;
        }
        QCOMPARE(said, answer);
    }
};

int main(int argc, char **argv)
{
    App::paintWithoutWaiting();   // as the program starts
    QApplication app(argc, argv);
    TestWindowPaint t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_windowpaint.moc"
