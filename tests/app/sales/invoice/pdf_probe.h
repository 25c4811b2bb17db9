#pragma once

// Reads a PDF back with poppler's command-line tools: its text, page count, fonts and images.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace testsupport {

class PdfProbe {
public:
    explicit PdfProbe(const QByteArray& pdf) {
        m_path = m_dir.filePath("document.pdf");
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.write(pdf);
    }

    // The text in reading order (pdftotext -layout keeps a line's two ends on one line).
    QString text() const { return run("pdftotext", {"-layout", m_path, "-"}); }
    int pages() const {
        const QString info = run("pdfinfo", {m_path});
        for (const QString& line : info.split('\n')) {
            if (line.startsWith("Pages:"))
                return line.mid(6).trimmed().toInt();
        }
        return -1;
    }
    QString fonts() const { return run("pdffonts", {m_path}); }
    // Image rows of pdfimages -list (its two header lines left out).
    int images() const {
        const QStringList lines =
            run("pdfimages", {"-list", m_path}).split('\n', Qt::SkipEmptyParts);
        return std::max(0, static_cast<int>(lines.size()) - 2);
    }
    const QString& path() const { return m_path; }

private:
    static QString run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(20000)) {
            ADD_FAILURE() << program.toStdString() << " did not finish";
            return {};
        }
        EXPECT_EQ(process.exitCode(), 0)
            << program.toStdString() << ": " << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QTemporaryDir m_dir;
    QString m_path;
};

}  // namespace testsupport
