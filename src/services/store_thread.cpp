#include "services/store_thread.h"

StoreThread::StoreThread() : m_context(new QObject) {
    m_thread.setObjectName(QStringLiteral("calendar store"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

StoreThread::~StoreThread() {
    runAndWait([] {});         // every call given before has run
    m_context->deleteLater();  // on its own thread, as the thread ends
    m_thread.quit();
    m_thread.wait();
}
