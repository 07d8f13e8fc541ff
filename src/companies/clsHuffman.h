#pragma once
// The packer of backup files and of the company template.
//
// A run of bytes is packed with a Huffman code built for that very run. The packed form is a container
// that opens with a four-byte identification string:
//
//   stored form      "HE0" CR, then the data bytes unchanged (written when packing does not pay)
//   compressed form  "HE3" CR, check byte (XOR of the data), n (int32 LE), N (int16 LE), N pairs
//                    (byte value, code length) in ascending byte order, the code bits of those values,
//                    then the data bits; bits are packed least significant first, each bit section starts
//                    on a fresh byte and its last byte is padded with 0 bits.
//
// The tree is built by a fixed rule (two lightest parentless nodes, first found in index order, the
// earlier one on the 0 branch), so the output is fixed to the bit. Unpacking rebuilds the tree from the
// code bits the container carries and refuses anything the packer could not have written.
//
// A file written by the packer (EncodeFile, EncodeData, EncodeSource) is the container followed by a
// short trailer that the container's own reader never reaches: a SHA-256 digest of the data, the
// container's length, the trailer's version and a tag. Unpacking a file proves the data against that
// digest before anything is written; a file written before the trailer existed is unpacked with the
// container's own checks alone.
//
// The object keeps no state between calls. Every failure is raised as HuffmanError; nothing is shown.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <stdexcept>

class HuffmanError : public std::runtime_error {
public:
    enum class Kind {
        SourceMissing,    // the file to pack or unpack does not exist
        NotAContainer,    // the first four bytes are not a container's identification string
        Checksum,         // the unpacked data do not match the check byte or the file's digest
        Damaged,          // truncated, impossible code table, bytes after the end, length 0 claimed, ...
        TooLarge,         // 2 GiB or more to pack: the length field holds at most 2^31 - 1
        NotADatabase,     // the unpacked file was refused by the caller's check (see DecodeFile)
        FileAccess,       // a file could not be read, written or put in place
        NoRoom,           // a file could not be written whole: no room left on its disk, or it reached the largest
                          // size the system lets the program write (its description names the folder, says what to do)
        InvalidArgument,  // a length outside the array, the same file as source and target, ...
        Stopped,          // the caller asked the work to stop (SetStop); nothing was put in place
    };

    // The number of the program's own errors (0x80040000 as a signed 32-bit value).
    static constexpr qint64 ApplicationError = -2147221504LL;

    HuffmanError(Kind kind, QString source, QString description, qint64 number = ApplicationError);

    Kind kind() const { return m_kind; }
    qint64 number() const { return m_number; }
    const QString &source() const { return m_source; }
    const QString &description() const { return m_description; }

private:
    Kind m_kind;
    qint64 m_number;
    QString m_source;
    QString m_description;
};

class clsHuffman : public QObject {
    Q_OBJECT
public:
    // A check of an unpacked file before it replaces the target: why the file `file` may not take its
    // place, empty when it may.
    using FileCheck = std::function<QString(const QString &file)>;

    // The largest run that fits the container's signed 32-bit length field.
    static constexpr qint64 MaxDataLength = 0x7FFFFFFF;

    // The texts of the backup's closing message, for the window that shows it.
    static QString BackupSavedText();      // "Your database is now Backed up and saved."
    static QString BackupReminderText();   // "Remember to Back your database everyday"

    explicit clsHuffman(QObject *parent = nullptr);

    // Large runs are packed and unpacked on several threads of the process: at most `threads` of them,
    // the caller's included (1: the caller's alone; 0, the start: as many as the processor runs at once,
    // at most 4). The bytes written and read are the same either way.
    static void SetThreadLimit(int threads);

    // Packs the whole of SourceFile into a container written as DestFile. The container goes to a work
    // file beside DestFile first and replaces an existing DestFile only once it is complete.
    void EncodeFile(const QString &SourceFile, const QString &DestFile);

    // Unpacks the container SourceFile into a work file beside DestFile, checks it with `check` when
    // given and only then puts it in place of DestFile in one rename. A file that `check` refuses raises
    // Kind::NotADatabase with its answer. On any failure DestFile is untouched and the work file is
    // gone. A checked file is taken for a database: a journal or log left beside DestFile by the file
    // it replaces is removed, so that it is never played into the new one.
    void DecodeFile(const QString &SourceFile, const QString &DestFile, const FileCheck &check = {});

    // Work run on a thread of its own can be stopped: `Stopped` is asked at every change of the
    // progress and between the steps that report none (a file made durable, say); once it answers
    // true the work ends with HuffmanError Kind::Stopped, as any failure ends it (no file put in place,
    // no work file left). A file already in place stays. Asked on the thread the work runs on.
    void SetStop(std::function<bool()> Stopped);
    // Whether the caller asked the work to stop.
    bool StopRequested() const { return m_stop && m_stop(); }
    // Raises HuffmanError Kind::Stopped when the caller asked the work to stop.
    void ThrowIfStopped() const;

    // Packs `Length` bytes at `Data` into a container written as DestFile, as EncodeFile does. Progress
    // runs from `ProgressFrom` to 100, for a caller that showed the work before it up to there.
    // `BeforeReplacing`, when given, runs once the container is written and durable, before it
    // replaces DestFile: what it raises passes to the caller, and DestFile stays as it was.
    void EncodeData(const char *Data, qint64 Length, const QString &DestFile, int ProgressFrom = 0,
                    const std::function<void()> &BeforeReplacing = {});
    // Packs `Length` bytes given by `Read` as EncodeData does. Read(at, len, room) copies the bytes
    // [at, at + len) into `room` (len is at most 65536) and returns false when it cannot; it is called
    // from several threads at once and reads each byte up to three times (counting, coding and the
    // digest), so the bytes must not change meanwhile.
    using Reader = std::function<bool(qint64 at, qint64 len, char *room)>;
    void EncodeSource(const Reader &Read, qint64 Length, const QString &DestFile, int ProgressFrom = 0,
                      const std::function<void()> &BeforeReplacing = {});
    // Unpacks the container SourceFile into memory, proven against the file's digest; Progress runs
    // from 0 to `ProgressTo`.
    QByteArray DecodeFileData(const QString &SourceFile, int ProgressTo = 100);
    // The same, but the proof is left to the caller, who may run it beside other work: `Recorded`
    // receives the digest the file carries (empty for a file written before digests), which the data
    // must match (DigestOf) before anything is done with them.
    QByteArray DecodeFileData(const QString &SourceFile, int ProgressTo, QByteArray &Recorded);
    // The digest of `Data` as a packed file records it.
    static QByteArray DigestOf(const QByteArray &Data);

    // Packs the first ByteLen bytes of ByteArray and replaces the array by the container.
    void EncodeByte(QByteArray &ByteArray, qint64 ByteLen);
    // Replaces the container held in the first ByteLen bytes of ByteArray by the data it holds.
    void DecodeByte(QByteArray &ByteArray, qint64 ByteLen);
    // Replaces the bytes of a packed file (the container and its digest, or a container alone) by the
    // data it holds, proven against the digest as DecodeFile proves them.
    void DecodeFileBytes(QByteArray &Bytes);

    // The same for text, one character per byte (Latin-1, which maps every byte value to a character
    // and back). Text with a character beyond U+00FF is refused rather than changed.
    QString EncodeString(const QString &Text);
    QString DecodeString(const QString &Text);

signals:
    // The share of the work done, 0 to 100; raised only when the value changes, on the caller's thread.
    void Progress(int Procent);

private:
    std::function<bool()> m_stop;
};
