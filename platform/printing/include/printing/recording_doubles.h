#pragma once

// Test doubles: a printer that records each job, lays it out for a chosen page format and keeps
// the bytes, and a share sheet that keeps what it was handed. Either can be told to fail.

#include <optional>
#include <string>
#include <vector>

#include "printing/facilities.h"

namespace printing {

class OSTREL_PRINTING_EXPORT RecordingPrinting final : public Printing {
public:
    struct Job {
        std::string name;
        PageFormat format;
        QByteArray pdf;
    };

    QCoro::Task<void> layoutPdf(std::string jobName, LayoutOperation layout) override;
    QCoro::Task<std::optional<QByteArray>> fetchFont(Face face) override;

    // The format handed to layout operations (A4 with 2 cm margins unless set).
    PageFormat format = PageFormat::a4();
    // Fails every job with this text before the layout runs.
    std::optional<std::string> failure;
    // A user who cancels: no layout runs.
    bool cancel = false;
    // What the font service gives for every face (nothing: offline).
    std::optional<QByteArray> fontBytes;

    std::vector<Job> jobs;
    int fontRequests = 0;
};

class OSTREL_PRINTING_EXPORT RecordingShareSheet final : public ShareSheet {
public:
    struct Share {
        std::vector<SharedFile> files;
        std::string text;
        std::string title;
    };

    QCoro::Task<std::string> shareFiles(std::vector<SharedFile> files, std::string text,
                                        std::string title) override;

    std::optional<std::string> failure;
    // What each share reports back.
    std::string outcome;
    std::vector<Share> shares;
};

}  // namespace printing
