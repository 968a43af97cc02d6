// The category template: two counts, then the names, with the budget file's tokenizer.
#include "base/shared_folder.h"
#include "ledger/file_fields.h"

using namespace ledger_detail;

namespace {

// Handed to readCatalog as form.ended, to word the message about a catalog cut short.
std::string templateCatalogEnded(int count, const char* kindName) {
    return std::string("The template ended before all ") + std::to_string(count) + " " + kindName +
           " names; the missing names are empty.";
}

}  // namespace

// Fills both catalogs of st from the bytes. Both counts stand before the first name, so they are
// read before either catalog.
ReadReport readCategoryTemplateBuffer(LedgerState& st, std::string_view bytes) {
    ReadReport report;
    report.opened = true;
    {
        RepairLog log(report.repairs);
        FieldReader in(bytes);
        const CountRead expenses = readCount(in, "expense categories", log);
        const CountRead incomes = readCount(in, "income categories", log);
        CatalogForm form;
        form.namesOnly = true;
        form.announces = "The template announces ";
        form.onlyPresent = "only the names present were read.";
        form.ended = templateCatalogEnded;
        st.expenseCount = readCatalog(in, st.expenseCategories, expenses, "expense", log, form);
        st.incomeCount = readCatalog(in, st.incomeCategories, incomes, "income", log, form);
        if (in.hasMore()) log.add("There is more in the template after the last name; it was ignored.");
        noteIgnoredAfterEnd(in, log);
        report.repairCount = log.count();
    }
    st.dirty = 0;
    // Must follow the reading of both catalogs, since the maps are sized by the new counts.
    rebuildIndexMaps(st);
    return report;
}

ReadReport readCategoryTemplate(LedgerState& st) {
    FileBytes bytes;
    std::string error;
    // What cannot be read leaves both catalogs empty, as a missing template does; so does one that
    // someone else may have put into a shared folder.
    CheckedFile checked;
    // An empty reason lets the read go on; otherwise the file is not even loaded.
    error = plantedFileReason(st.templatePath, "The category template", checked);
    FileStamp stamp;
    bool opened = error.empty() && loadWholeFile(st.templatePath, bytes, kMaxTemplateFileBytes, error, &stamp);
    // The check and the load are separate steps, and the path could lead to another file by the
    // second. Device and inode tell whether the file loaded is the one that was checked.
    if (opened && checked.exists && (stamp.device != checked.device || stamp.inode != checked.inode)) {
        error = "The category template " + st.templatePath + " was replaced while it was read; it was not read.";
        // Drops the loaded bytes so that the parse below does not take names from them.
        bytes.release();
        opened = false;
    }
    // Runs after a failure too, so the old catalogs do not stay in st.
    ReadReport report = readCategoryTemplateBuffer(st, bytes.view());
    // The buffer reader sets opened to true whatever it is given, so the real outcome is put in
    // afterwards.
    report.opened = opened;
    report.error = std::move(error);
    return report;
}
