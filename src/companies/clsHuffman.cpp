/*
 * Packs and unpacks byte runs, texts and files through the helpers of HuffmanDetail, turning bad
 * arguments and failures into HuffmanError. The in-memory calls replace the caller's array, and
 * the text calls go through them by way of Latin-1. Packing to a file, whether from a file, a
 * memory block or a reader callback, ends in encodeToFile; unpacking a file goes through
 * unpackFile. The only state kept in the object is the stop function, which has to be set before
 * the work it should be able to end.
 */
#include "clsHuffman.h"
#include "CompanyFiles.h"
#include "HuffmanFiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>

using namespace HuffmanDetail;

// The base class is built first, so it copies the text before the last initializer moves
// `description` away.
HuffmanError::HuffmanError(Kind kind, QString source, QString description, qint64 number)
    : std::runtime_error(description.toStdString()), m_kind(kind), m_number(number), m_source(std::move(source)),
      m_description(std::move(description))
{
}

// --- clsHuffman ----------------------------------------------------------------------------------------------

QString clsHuffman::BackupSavedText()
{
    return QStringLiteral("Your database is now Backed up and saved.");
}

QString clsHuffman::BackupReminderText()
{
    return QStringLiteral("Remember to Back your database everyday");
}

clsHuffman::clsHuffman(QObject *parent) : QObject(parent) {}

// An empty function takes the stop request away again, since StopRequested() then answers false.
void clsHuffman::SetStop(std::function<bool()> Stopped) { m_stop = std::move(Stopped); }

void clsHuffman::ThrowIfStopped() const
{
    if (StopRequested())
        fail(Kind::Stopped, "clsHuffman", QStringLiteral("The work was stopped; nothing was put in place."));
}

// Only the first ByteLen bytes survive, in packed form: with ByteLen 3 and an array of 10, the
// other 7 are dropped. The result is built in a second array, so a failure or a stop leaves the
// caller's bytes as they were.
void clsHuffman::EncodeByte(QByteArray &ByteArray, qint64 ByteLen)
{
    if (ByteLen < 0 || ByteLen > ByteArray.size())
        fail(Kind::InvalidArgument, "clsHuffman.EncodeByte()", QStringLiteral("The length lies outside the data"));
    ProgressSink progress(this);
    QByteArray packed = pack(reinterpret_cast<const uchar *>(ByteArray.constData()), ByteLen, progress);
    ByteArray = std::move(packed);
}

void clsHuffman::DecodeByte(QByteArray &ByteArray, qint64 ByteLen)
{
    if (ByteLen < 0 || ByteLen > ByteArray.size())
        fail(Kind::InvalidArgument, "clsHuffman.DecodeByte()", QStringLiteral("The length lies outside the data"));
    ProgressSink progress(this);
    QByteArray data = unpack(reinterpret_cast<const uchar *>(ByteArray.constData()), ByteLen, progress);
    ByteArray = std::move(data);
}

// Unlike DecodeByte, this takes the whole array, because the trailer with the digest stands after
// the container.
void clsHuffman::DecodeFileBytes(QByteArray &Bytes)
{
    ProgressSink progress(this);
    QByteArray data = unpackFile(reinterpret_cast<const uchar *>(Bytes.constData()), Bytes.size(), progress);
    Bytes = std::move(data);
}

QString clsHuffman::EncodeString(const QString &Text)
{
    // toLatin1() would silently replace such a character, and the text could not be restored.
    // U+00E9 passes as the byte E9; U+20AC is refused.
    for (QChar ch : Text)
        if (ch.unicode() > 0xFF)
            fail(Kind::InvalidArgument, "clsHuffman.EncodeString()",
                 QStringLiteral("The text holds a character that cannot be packed"));
    QByteArray bytes = Text.toLatin1();
    EncodeByte(bytes, bytes.size());
    return QString::fromLatin1(bytes);
}

QString clsHuffman::DecodeString(const QString &Text)
{
    // EncodeString yields only characters up to U+00FF, so a higher one proves the text is no
    // container and is reported like a missing identification string.
    for (QChar ch : Text)
        if (ch.unicode() > 0xFF)
            fail(Kind::NotAContainer, kIdentSource,
                 QStringLiteral("The data either was not compressed with HE3 or is corrupt "
                                "(identification string not found)"));
    QByteArray bytes = Text.toLatin1();
    DecodeByte(bytes, bytes.size());
    return QString::fromLatin1(bytes);
}

void clsHuffman::EncodeFile(const QString &SourceFile, const QString &DestFile)
{
    const char *source = "clsHuffman.EncodeFile()";
    if (!fileExists(SourceFile))
        fail(Kind::SourceMissing, source, QStringLiteral("Source file does not exist"));
    // A file of 2147483647 bytes still passes; one byte more would not fit the container's length
    // field.
    if (QFileInfo(SourceFile).size() > MaxDataLength)
        fail(Kind::TooLarge, source, QStringLiteral("The file is too large to be packed (2 GB or more)"));
    if (DestFile.isEmpty() || sameFile(SourceFile, DestFile))
        fail(Kind::InvalidArgument, source, QStringLiteral("The backup file cannot be the file being backed up"));

    const FileView in(SourceFile, source);
    MemorySource bytes(in.data());
    encodeToFile(this, bytes, in.data(), in.size(), DestFile, 0, source);
}

void clsHuffman::SetThreadLimit(int threads)
{
    setThreadLimit(threads);
}

void clsHuffman::EncodeData(const char *Data, qint64 Length, const QString &DestFile, int ProgressFrom,
                            const std::function<void()> &BeforeReplacing)
{
    const char *source = "clsHuffman.EncodeFile()";
    // A null `Data` is accepted when Length is 0, so an empty run can be packed.
    if (Length < 0 || (Length > 0 && !Data) || DestFile.isEmpty())
        fail(Kind::InvalidArgument, source, QStringLiteral("The data to pack or the file to write is missing"));
    MemorySource bytes(reinterpret_cast<const uchar *>(Data));
    encodeToFile(this, bytes, reinterpret_cast<const uchar *>(Data), Length, DestFile, std::clamp(ProgressFrom, 0, 100),
                 source, BeforeReplacing);
}

void clsHuffman::EncodeSource(const Reader &Read, qint64 Length, const QString &DestFile, int ProgressFrom,
                              const std::function<void()> &BeforeReplacing)
{
    const char *source = "clsHuffman.EncodeFile()";
    if (Length < 0 || !Read || DestFile.isEmpty())
        fail(Kind::InvalidArgument, source, QStringLiteral("The data to pack or the file to write is missing"));
    ReaderSource bytes(Read);
    // A reader has no single block in memory to point at, hence the null pointer where the other
    // two callers pass their data.
    encodeToFile(this, bytes, nullptr, Length, DestFile, std::clamp(ProgressFrom, 0, 100), source, BeforeReplacing);
}

QByteArray clsHuffman::DecodeFileData(const QString &SourceFile, int ProgressTo)
{
    QByteArray recorded;
    QByteArray data = DecodeFileData(SourceFile, ProgressTo, recorded);
    // An empty `recorded` means the file carries no digest; the container's own checks then have
    // to do.
    if (!recorded.isEmpty() && DigestOf(data) != recorded)
        digestMismatch();
    return data;
}

QByteArray clsHuffman::DecodeFileData(const QString &SourceFile, int ProgressTo, QByteArray &Recorded)
{
    const char *source = "clsHuffman.DecodeFile()";
    if (!fileExists(SourceFile))
        fail(Kind::SourceMissing, source, QStringLiteral("Source file does not exist"));
    const FileView in(SourceFile, source);
    // The unpacking is scaled into 0 to ProgressTo, leaving the rest of the bar to the caller; a
    // value such as 130 counts as 100.
    ProgressSink progress(this, 0, std::clamp(ProgressTo, 0, 100));
    return unpackFile(in.data(), in.size(), progress, &Recorded);
}

QByteArray clsHuffman::DigestOf(const QByteArray &Data)
{
    return digestOf(reinterpret_cast<const uchar *>(Data.constData()), Data.size());
}

void clsHuffman::DecodeFile(const QString &SourceFile, const QString &DestFile, const FileCheck &check)
{
    const char *source = "clsHuffman.DecodeFile()";
    if (!fileExists(SourceFile))
        fail(Kind::SourceMissing, source, QStringLiteral("Source file does not exist"));
    if (DestFile.isEmpty() || sameFile(SourceFile, DestFile))
        fail(Kind::InvalidArgument, source, QStringLiteral("The backup file cannot be the file it restores"));
    const QFileInfo target(DestFile);
    // A folder of that name is refused here, before the work of unpacking starts.
    if (target.exists() && !target.isFile())
        fail(Kind::FileAccess, source,
             QStringLiteral("\"%1\" is not a file").arg(QDir::toNativeSeparators(DestFile)));

    // The inner block ends the view of the source once the data are in memory, so it is no longer
    // held when DestFile is replaced.
    QByteArray data;
    {
        const FileView in(SourceFile, source);
        ProgressSink progress(this);
        data = unpackFile(in.data(), in.size(), progress);
    }

    // The work file lies in the target's own folder, which keeps the final rename within one file
    // system. From here on `cleanup` removes it on every way out until keep() is called.
    QFile work;
    const QString workName = createWorkFile(work, target.absolutePath(), target.completeBaseName(), target.suffix(), source);
    Companies::WorkFile cleanup(workName);

    if (work.write(data) != data.size() || !syncFile(work)) {
        // The reason is fetched before close(), which can clear it.
        const QString why = work.errorString();
        work.close();
        fail(Kind::FileAccess, source,
             QStringLiteral("The file \"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(workName), why));
    }
    work.close();
    // The size is asked anew by name, so it is what the file system reports that is compared.
    if (QFileInfo(workName).size() != data.size())
        fail(Kind::FileAccess, source,
             QStringLiteral("The file \"%1\" was not written completely").arg(QDir::toNativeSeparators(workName)));
    // The unpacked bytes can be large and are not needed any more; they are released before the
    // check runs.
    data = QByteArray();

    if (check) {
        const QString problem = check(workName);
        // Opening the work file as a database can leave a journal or log beside it. These go
        // before the answer is judged, so neither outcome leaves them behind.
        Companies::removeSidecars(workName);
        if (!problem.isEmpty())
            fail(Kind::NotADatabase, source, QStringLiteral("The backup does not hold an intact database (%1)").arg(problem));
    }
    // The rename puts a new file under the old name, so the old file's permissions are carried
    // over first.
    if (target.exists())
        QFile::setPermissions(workName, QFile::permissions(DestFile));

    // This rename replaces an existing file, which QFile::rename refuses to do.
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(workName.toStdU16String()),
                            std::filesystem::path(DestFile.toStdU16String()), ec);
    if (ec)
        fail(Kind::FileAccess, source,
             QStringLiteral("The file \"%1\" cannot be replaced: %2")
                 .arg(QDir::toNativeSeparators(DestFile), QString::fromLocal8Bit(ec.message().c_str())));
    // The work file now bears the target's name, so there is nothing left to clean up.
    cleanup.keep();
    // A journal or write-ahead log of the database that was replaced would be played into the new one.
    if (check)
        Companies::removeSidecars(DestFile);
}
