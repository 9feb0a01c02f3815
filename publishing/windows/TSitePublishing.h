#pragma once

#include <QString>

#include <functional>

class QWidget;

// What the upload of a built site is asked to do.
struct TSiteUploadChoice
{
    qint64 siteId = 0;
    bool onlyModified = true;   // else only the kinds of file ticked
    bool includeHtml = true;
    bool includeImages = true;
    QString localFolder;        // the built site, without a trailing "/"
};

// The FTP site dialogs and the upload window, as publishing provides them;
// the Upload page runs whichever are installed and offers nothing else.
struct TSitePublishing
{
    // Each true when a site was added, changed or removed.
    std::function<bool(QWidget* owner)> newSite;
    std::function<bool(QWidget* owner, qint64 siteId)> editSite;
    std::function<bool(QWidget* owner, qint64 siteId)> removeSite;
    std::function<void(QWidget* owner, const TSiteUploadChoice& choice)> upload;

    static TSitePublishing& Installed();
};
