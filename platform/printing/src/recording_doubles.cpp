/*
 * Stands in for the printer and the share sheet without any dialog, driven by public fields that a
 * test sets beforehand and reads afterwards.
 */
#include "printing/recording_doubles.h"

#include "async/async.h"

namespace printing {

QCoro::Task<void> RecordingPrinting::layoutPdf(std::string jobName, LayoutOperation layout) {
    co_await async::nextTick();
    // Recorded before failure and cancel are looked at, so those jobs are listed too, with an
    // empty pdf.
    jobs.push_back(Job{jobName, format, {}});
    // An index, because another job added during the layout may move the vector's elements.
    const size_t index = jobs.size() - 1;
    if (failure)
        throw PrintingError(*failure);
    if (cancel)
        co_return;
    auto building = layout(format);
    QByteArray pdf = co_await std::move(building);
    jobs[index].pdf = std::move(pdf);
}

QCoro::Task<std::optional<QByteArray>> RecordingPrinting::fetchFont(Face) {
    ++fontRequests;
    co_await async::nextTick();
    std::optional<QByteArray> bytes = fontBytes;
    co_return bytes;
}

QCoro::Task<std::string> RecordingShareSheet::shareFiles(std::vector<SharedFile> files,
                                                         std::string text, std::string title) {
    co_await async::nextTick();
    if (failure)
        throw PrintingError(*failure);
    shares.push_back(Share{std::move(files), std::move(text), std::move(title)});
    co_return std::string(outcome);
}

}  // namespace printing
