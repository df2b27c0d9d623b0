#pragma once
// The worker thread that runs the XPS loader's page loop, the counterpart of
// PdfThread. The XPS loader itself comes with the XPS reader; what the thread
// needs of it is the page loop interface of LoaderThread.h, whose contract it
// follows. Unlike PdfThread, the end is announced before done is set.

#include "LoaderThread.h"

class XpsPageLoop : public PageLoop {};

class XpsThread : public LoaderThread {
    Q_OBJECT
public:
    explicit XpsThread(QObject* parent = nullptr);

    // Not owned. Starts the thread at the inherited priority.
    void startLoading(XpsPageLoop* loader);
};
