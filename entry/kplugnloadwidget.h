#pragma once
// The small frameless dialog that follows the host's loading of an assistant plug-in: progress, success,
// a retry after a failure, "background loading", close, and dragging with the mouse. Its shape is the one
// every dialog of the module follows: a VaneDialog that deletes itself on close and that its owner watches
// through QPointer, initUI made of one builder per row, initConnections/releaseConnections, a closed flag.
#include "host/uikit/vanedialog.h"
#include <QList>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;
class HostPluginDependLoader;
class VaneButton;
class VaneContentDlg;
class VaneLabel;
class VaneProgressBar;

class KPlugnLoadWidget : public VaneDialog
{
    Q_OBJECT
public:
    KPlugnLoadWidget(QWidget *parent, HostPluginDependLoader *loader);
    ~KPlugnLoadWidget() override;

    QMargins shadowMargins() const override;
    // Escape rejects without a close event: it closes the dialog as the close button does.
    void reject() override;
    // True from the close on, while the dialog only waits for its deferred delete.
    bool isClosed() const { return m_closed; }

signals:
    void downloadSuccess();
    void cancelBtnClicked();
    void backwardBtnClicked();
    // The user's retry is starting the loader's load again after a failure (told before the load starts).
    void sigLoadRestarted();

protected slots:
    void onProgressUpdate(double fraction);
    void onLoadSuccess();
    void onLoadFailed();
    void onCloseBtnClicked();
    void onBottomBtnClicked();
    void onSkinChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void initUI();
    void initShadow();
    QHBoxLayout *buildTitleRow();
    QWidget *buildProgressRow();
    VaneLabel *buildContentRow();
    QHBoxLayout *buildBottomRow();
    void initConnections();
    void releaseConnections();
    void onRetryAnswered(VaneContentDlg *dlg, int result, const char *madeBy);
    void dropRetryDialog();

    QPointer<HostPluginDependLoader> m_loader;
    bool m_dragging = false;
    QPoint m_pressPos;
    QVBoxLayout *m_mainLayout = nullptr;
    QHBoxLayout *m_titleLayout = nullptr;
    QLabel *m_errorIcon = nullptr;
    VaneLabel *m_titleLabel = nullptr;
    VaneLabel *m_contentLabel = nullptr;
    VaneButton *m_closeBtn = nullptr;
    VaneButton *m_bottomBtn = nullptr;
    QLabel *m_bottomLabel1 = nullptr;
    QLabel *m_bottomLabel2 = nullptr;
    QWidget *m_progressContainer = nullptr;
    VaneProgressBar *m_progressBar = nullptr;
    // The retry dialog until it is deleted: it hangs on the host's main window and must not outlive us.
    QPointer<VaneContentDlg> m_retryDlg;
    // Its question is open, so that a second failure does not stack another one.
    bool m_retryAsked = false;
    QList<QMetaObject::Connection> m_connections;
    // Set once the dialog has closed: late loader signals and a pending retry answer are dropped.
    bool m_closed = false;
};
