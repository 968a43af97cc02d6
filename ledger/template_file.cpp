// The category template: two counts, then the names, with the budget file's tokenizer.
#include "base/shared_folder.h"
#include "ledger/file_fields.h"

using namespace ledger_detail;

ReadReport readCategoryTemplateBuffer(LedgerState& st, std::string_view bytes) {
    ReadReport report;
    report.opened = true;
    {
        RepairLog log(report.repairs);
        FieldReader in(bytes);
        int counts[2];
        const char* kinds[2] = {"expense", "income"};
        for (int k = 0; k < 2; ++k) {
            std::string note;
            counts[k] = toInt32(in.number(), note);
            if (!note.empty()) log.add(std::string("The count of ") + kinds[k] + " categories " + note + ".");
            if (counts[k] < 0) {
                log.add(std::string("The count of ") + kinds[k] + " categories is negative (" +
                        std::to_string(counts[k]) + "); read as 0.");
                counts[k] = 0;
            }
        }
        Array1<CategoryRecord>* cats[2] = {&st.expenseCategories, &st.incomeCategories};
        std::int32_t* countOut[2] = {&st.expenseCount, &st.incomeCount};
        for (int k = 0; k < 2; ++k) {
            std::vector<CategoryRecord>& v = cats[k]->raw();
            v.clear();
            // Each name takes at least one byte; a count far beyond that is not believed.
            const bool believed = static_cast<std::size_t>(counts[k]) <= in.remaining() + 16;
            if (believed)
                v.resize(static_cast<std::size_t>(counts[k]));
            else
                log.add("The template announces " + std::to_string(counts[k]) + " " + kinds[k] +
                        " categories, more than it could hold; only the names present were read.");
            in.clearHitEnd();
            int kept = 0;
            for (int i = 1; i <= counts[k]; ++i) {
                if (!believed) {
                    if (!in.hasMore()) break;
                    v.emplace_back();
                }
                CategoryRecord& c = v[static_cast<std::size_t>(i - 1)];
                const std::string_view name = in.text();
                c.name.set(name);
                if (name.size() > 29)
                    log.add(std::string(1, static_cast<char>(kinds[k][0] - 32)) + (kinds[k] + 1) + " category " +
                            std::to_string(i) + ": the name is longer than 29 characters and was cut.");
                c.id = i;
                ++kept;
            }
            if (believed && in.hitEnd())
                log.add(std::string("The template ended before all ") + std::to_string(counts[k]) + " " + kinds[k] +
                        " names; the missing names are empty.");
            *countOut[k] = believed ? counts[k] : kept;
        }
        if (in.hasMore()) log.add("There is more in the template after the last name; it was ignored.");
        if (in.ignoredAfterEnd() > 0)
            log.add(std::to_string(in.ignoredAfterEnd()) + " byte" + (in.ignoredAfterEnd() == 1 ? "" : "s") +
                    " after the end-of-file mark (Ctrl-Z) were ignored.");
        report.repairCount = log.count();
    }
    st.dirty = 0;
    rebuildIndexMaps(st);
    return report;
}

ReadReport readCategoryTemplate(LedgerState& st) {
    FileBytes bytes;
    std::string error;
    // What cannot be read leaves both catalogs empty, as a missing template does; so does one that
    // someone else may have put into a shared folder.
    CheckedFile checked;
    error = plantedFileReason(st.templatePath, "The category template", checked);
    FileStamp stamp;
    bool opened = error.empty() && loadWholeFile(st.templatePath, bytes, kMaxTemplateFileBytes, error, &stamp);
    if (opened && checked.exists && (stamp.device != checked.device || stamp.inode != checked.inode)) {
        error = "The category template " + st.templatePath + " was replaced while it was read; it was not read.";
        bytes.release();
        opened = false;
    }
    ReadReport report = readCategoryTemplateBuffer(st, bytes.view());
    report.opened = opened;
    report.error = std::move(error);
    return report;
}
