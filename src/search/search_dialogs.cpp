/*
 * Keeps one instance of each of the four search dialogs in module-level QPointers.
 * createSearchDialogs creates only the missing ones, and the F_ accessors hand them out.
 */
#include "search/search_dialogs.h"

#include "search/pesquisa_global.h"
#include "search/pesquisa_global5.h"
#include "search/pesquisa_global5_report.h"

#include <QPointer>
#include <QWidget>

namespace vorna::search {

namespace {

// A QPointer clears itself when its dialog is deleted by any path, by the owner or by destroy. The
// accessors then return nullptr, and createSearchDialogs can build a new dialog.
QPointer<TF_PesquisaGlobal> pesquisaGlobal;
QPointer<TF_PesquisaGlobal2> pesquisaGlobal2;
QPointer<TF_PesquisaGlobal5> pesquisaGlobal5;
QPointer<TF_PesquisaGlobal5Report> pesquisaGlobal5Report;

// A widget owner becomes the dialog's parent window; any other owner frees it when it goes.
template <class Dialog> Dialog* createOwned(QObject* owner) {
    auto* parent = qobject_cast<QWidget*>(owner);
    auto* dialog = new Dialog(parent);
    if (parent)
        dialog->setWindowFlags(dialog->windowFlags() | Qt::Dialog);
    else if (owner)
        QObject::connect(owner, &QObject::destroyed, dialog, [dialog] { delete dialog; });
    return dialog;
}

template <class Dialog> void destroy(QPointer<Dialog>& instance) {
    Dialog* dialog = instance.data();
    instance.clear(); // the reference goes first, then the object
    delete dialog;
}

} // namespace

void createSearchDialogs(QObject* owner) {
    if (!pesquisaGlobal)
        pesquisaGlobal = createOwned<TF_PesquisaGlobal>(owner);
    if (!pesquisaGlobal2)
        pesquisaGlobal2 = createOwned<TF_PesquisaGlobal2>(owner);
    if (!pesquisaGlobal5)
        pesquisaGlobal5 = createOwned<TF_PesquisaGlobal5>(owner);
    if (!pesquisaGlobal5Report)
        pesquisaGlobal5Report = createOwned<TF_PesquisaGlobal5Report>(owner);
}

void destroySearchDialogs() {
    destroy(pesquisaGlobal);
    destroy(pesquisaGlobal2);
    destroy(pesquisaGlobal5);
    destroy(pesquisaGlobal5Report);
}

TF_PesquisaGlobal* F_PesquisaGlobal() {
    return pesquisaGlobal.data();
}
TF_PesquisaGlobal2* F_PesquisaGlobal2() {
    return pesquisaGlobal2.data();
}
TF_PesquisaGlobal5* F_PesquisaGlobal5() {
    return pesquisaGlobal5.data();
}
TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report() {
    return pesquisaGlobal5Report.data();
}

} // namespace vorna::search
