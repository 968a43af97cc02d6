// The commands of the main window as the user gives them: delete, open, save, save as, new, back,
// closing, and what the user is told when a file cannot be written or needed repairs.
#include <sys/stat.h>

#include "entry/entry_dialog.h"
#include "ui_test_support.h"

using ::testing::ElementsAre;

namespace {

// Array positions 1..5; newest first on screen: 5, 4, 3, 2, 1.
const std::vector<Tx> kFive = {
    {20240101, "Beginning balance", 1000, Income}, {20240102, "Rent", 700, Expense},
    {20240103, "Into savings", 40, ToFund},        {20240104, "Out of savings", 40, FromFund},
    {20240105, "Groceries", 55.5f, Expense},
};

struct DeleteCase {
    const char* what;
    int command;
    int position;  // array position of the deleted transaction
    // Deleting undoes what the transaction did to the fund: 40 paid in gives -40, 40 taken out
    // gives +40, and an ordinary expense gives 0.
    float fundChange;
};

TEST_F(UiTest, DeleteRenumbersAndCorrectsTheFund) {
    const DeleteCase cases[] = {
        {"button, to fund", kDeleteButton, 3, -40},
        {"menu, from fund", kCmdDeleteTransaction, 4, 40},
        {"menu, expense", kCmdDeleteTransaction, 2, 0},
    };
    // Written once for all the cases: the deletes are never saved here, so each run loads the same
    // five transactions again.
    const std::string file = writeBudget("five.bgt", kFive);
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.what);
        startAfresh();
        run(file, [&](tk::Window w) {
            // These values are copied before the command because the delete changes the ledger
            // they come from, and position c.position then holds another transaction.
            const float fundBefore = ledger.fundBalance;
            const int namesBefore = ledger.transactionNameCount;
            const std::string nameGone = ledger.transactions(c.position).name.trimmed();
            tk::listSelectRow(w, kMainList, mainRowOfRecord(c.position));
            // The answer must be queued before the command is given, since the question appears
            // and is answered while the command runs.
            queueMessageBoxAnswer(tk::IDYES);
            give(w, c.command);
            ASSERT_EQ(messageBoxes().size(), 1u);
            EXPECT_EQ(messageBoxes()[0].text, "Are you sure you want to delete this transaction?");
            EXPECT_EQ(messageBoxes()[0].caption, "Delete transaction");
            EXPECT_EQ(messageBoxes()[0].style, tk::MB_YESNO | tk::MB_ICONEXCLAMATION);
            EXPECT_FLOAT_EQ(ledger.fundBalance, fundBefore + c.fundChange);
            EXPECT_EQ(ledger.transactionCount, 4);
            EXPECT_EQ(ledger.dirty, 1);
            // The name list keeps the deleted transaction's name.
            EXPECT_EQ(ledger.transactionNameCount, namesBefore);
            EXPECT_GT(findTransactionName(ledger, nameGone), 0);
            ASSERT_EQ(rowCount(), 4);
            // Entries above the deleted position move down by one, the others stay.
            std::vector<int> expected;
            // Counts down because the screen shows the newest first. With position 3 deleted, 5,
            // 4, 2, 1 become 4, 3, 2, 1.
            for (int p = 5; p >= 1; --p)
                if (p != c.position) expected.push_back(p > c.position ? p - 1 : p);
            EXPECT_EQ(rowMap(), expected);
            // Screen rows and ledger positions both count from 1. The names in kFive all differ,
            // so finding nameGone in a row could only mean that the deleted transaction is still
            // listed.
            for (int r = 1; r <= 4; ++r) {
                EXPECT_NE(rawCell(r, 2), nameGone);
                EXPECT_EQ(rawCell(r, 2), ledger.transactions(ledger.rowToRecord(r)).name.trimmed());
            }
            // The balance is recomputed without the deleted row.
            double sum = 0;
            // The balance column runs from the oldest row at the bottom to the newest at the top.
            // Money put into the fund counts as spent and money taken out as received. Without the
            // rent the sums are 1000, 960, 1000 and 944.5.
            for (int r = 4; r >= 1; --r) {
                const TransactionRecord& t = ledger.transactions(ledger.rowToRecord(r));
                sum += (t.kind == Expense || t.kind == ToFund) ? -t.amount : t.amount;
                EXPECT_EQ(rawCell(r, 6), moneyText(sum));
            }
        });
    }
}

TEST_F(UiTest, DeleteAskedNoOrWithoutSelectionChangesNothing) {
    run(writeBudget("five.bgt", kFive), [&](tk::Window w) {
        tk::testing::click(w, kDeleteButton);  // nothing selected: no question
        EXPECT_THAT(messageBoxes(), IsEmpty());
        tk::listSelectRow(w, kMainList, 2);
        queueMessageBoxAnswer(tk::IDNO);
        tk::testing::click(w, kDeleteButton);
        // One box in total: the click without a selection asked nothing, and the second click's
        // question was answered No.
        EXPECT_EQ(messageBoxes().size(), 1u);
        EXPECT_EQ(ledger.transactionCount, 5);
        EXPECT_EQ(rowCount(), 5);
        EXPECT_EQ(ledger.dirty, 0);
    });
}

TEST_F(UiTest, CommandsThatDoNothing) {
    run(writeBudget("five.bgt", kFive), [&](tk::Window w) {
        // The row map shows which transaction each row stands for, so an equal map afterwards
        // means that no row was added, dropped or moved.
        const std::vector<int> before = rowMap();
        for (int command :
             std::vector<int>{kCmdPrint, kCmdTruncate, kCmdAnalysis, kAnalysisButton, kCmdYearlySummary}) {
            give(w, command);
            EXPECT_TRUE(tk::isWindow(w)) << command;
        }
        EXPECT_EQ(rowMap(), before);
        EXPECT_EQ(ledger.dirty, 0);
        EXPECT_THAT(messageBoxes(), IsEmpty());
        EXPECT_THAT(fileDialogs(), IsEmpty());
        // Edit and Show catgs without a selection do nothing either.
        tk::testing::click(w, kEditButton);
        tk::testing::click(w, kShowCatgsButton);
        // The main window is the only one open, so neither button brought up a second window.
        EXPECT_THAT(tk::testing::openWindows(), ElementsAre(w));
    });
}

TEST_F(UiTest, AddAndEditOpenTheEntryDialog) {
    run(writeBudget("five.bgt", kFive), [&](tk::Window w) {
        std::vector<int> opened;
        for (int command : std::vector<int>{kAddButton, kCmdAddTransaction, kEditButton, kCmdEditTransaction}) {
            // The command is captured by value because it differs in each pass, while opened is
            // shared by reference to collect them. Cancel ends the dialog at once and must leave
            // the ledger as it was.
            tk::testing::onWindowOpen(kEntryTitle, [&opened, command](tk::Window entry) {
                opened.push_back(command);
                tk::testing::click(entry, tk::IDCANCEL);
            });
            // Rows count from 1, so selecting row 0 clears the selection the earlier passes left
            // behind.
            if (command == kEditButton) tk::listSelectRow(w, kMainList, 0);
            give(w, command);  // Edit without a selection opens nothing
            // The selection stays for the next pass. kCmdEditTransaction is given only once and
            // needs it.
            tk::listSelectRow(w, kMainList, 1);
            // The Edit button is pressed twice, without and with a selection, but appears once in
            // opened, so the first press opened nothing.
            if (command == kEditButton) give(w, command);
        }
        EXPECT_THAT(opened, ElementsAre(kAddButton, kCmdAddTransaction, kEditButton, kCmdEditTransaction));
        EXPECT_EQ(ledger.transactionCount, 5);
        EXPECT_EQ(ledger.dirty, 0);
    });
}

struct OpenCase {
    const char* what;
    std::string chosen;  // "" cancels
    // When false, the ledger loaded from first.bgt must still be the one in use.
    bool loads;
};

TEST_F(UiTest, OpenChecksTheExtension) {
    const std::string first = writeBudget("first.bgt", kFive);
    writeBudget("OTHER.BGT", {{20240301, "Pay", 10, Income}});
    writeBudget("other.txt", {{20240301, "Pay", 10, Income}});
    // The extension is the file's, never a folder's.
    std::filesystem::create_directory(path("v1.0"));
    // Two traps for a careless check: looking for .bgt anywhere in the path would accept
    // old.bgt/plain, and cutting at the first dot would misread v1.0/other.bgt.
    std::filesystem::create_directory(path("old.bgt"));
    writeBudget("v1.0/other.bgt", {{20240301, "Pay", 10, Income}});
    writeBudget("old.bgt/plain", {{20240301, "Pay", 10, Income}});
    const OpenCase cases[] = {
        {"upper-case .BGT loads", path("OTHER.BGT"), true},
        {"a dot in the folder's name does not hide the extension", path("v1.0/other.bgt"), true},
        {"a folder's .bgt is not the file's", path("old.bgt/plain"), false},
        {"another extension loads nothing", path("other.txt"), false},
        {"cancelled", "", false},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        startAfresh();
        run(first, [&](tk::Window w) {
            // Leaves four rows on screen while the ledger still holds five. A count of 5 after a
            // refused or cancelled open therefore proves that the list was filled again.
            tk::listDeleteRow(w, kMainList, 1);  // the list is refilled in every case
            queueFileDialogAnswer(c.chosen);
            tk::testing::menuCommand(w, kCmdOpen);
            ASSERT_EQ(fileDialogs().size(), 1u);
            const auto& d = fileDialogs()[0];
            EXPECT_FALSE(d.save);
            EXPECT_EQ(d.title, "Open File");
            EXPECT_EQ(d.initialFolder, dir + "/");
            EXPECT_EQ(d.defaultExtension, "lbl");
            EXPECT_EQ(d.flags, tk::OFN_HIDEREADONLY | tk::OFN_LONGNAMES);
            ASSERT_EQ(d.filters.size(), 2u);
            EXPECT_EQ(d.filters[0].name, "Pursely (*.bgt)");
            EXPECT_EQ(d.filters[0].pattern, "*.bgt");
            EXPECT_EQ(d.filters[1].name, "All Files (*.*)");
            EXPECT_EQ(d.filters[1].pattern, "*.*");
            // A refused file must not leave its path behind, or the next Save would go to a file
            // that was never loaded.
            EXPECT_EQ(ledger.budgetPath, c.loads ? c.chosen : first);
            EXPECT_EQ(tk::statusText(w, kStatusBar, 1), ledger.budgetPath);
            EXPECT_EQ(rowCount(), c.loads ? 1 : 5);
            EXPECT_EQ(ledger.transactionCount, rowCount());
            if (c.loads) {
                // The name list is replaced along with the transactions: just "Pay" is left, and
                // none of the names from first.bgt.
                EXPECT_EQ(ledger.transactionNameCount, 1);
            }
        });
    }
}

struct OpenDirtyCase {
    const char* what;
    int answer;
    bool makeSaveFail;
    // Kept apart from firstRewritten because the two do not go together: No opens the other file
    // and leaves the first one unwritten.
    bool opensOther;
    bool firstRewritten;
};

TEST_F(UiTest, OpenAsksToSaveAChangedLedger) {
    const OpenDirtyCase cases[] = {
        {"Yes saves, then opens", tk::IDYES, false, true, true},
        {"No opens without saving", tk::IDNO, false, true, false},
        {"Yes with a failing save keeps the ledger", tk::IDYES, true, false, false},
    };
    const std::string other = writeBudget("other.bgt", {{20240301, "Pay", 10, Income}});
    for (const OpenDirtyCase& c : cases) {
        SCOPED_TRACE(c.what);
        startAfresh();
        // Written anew for each case, because the case that saves leaves only four transactions in
        // it.
        const std::string first = writeBudget("first.bgt", kFive);
        const std::string firstBytes = readFile(first);
        run(first, [&](tk::Window w) {
            tk::listSelectRow(w, kMainList, 1);
            // Answers are used in the order they were queued. This one goes to the delete
            // question, the next to the save question, and the last, if there is one, to the error
            // box.
            queueMessageBoxAnswer(tk::IDYES);
            tk::testing::click(w, kDeleteButton);
            queueFileDialogAnswer(other);
            queueMessageBoxAnswer(c.answer);
            if (c.makeSaveFail) {
                // Set after the delete and lifted with -1 right after the command, so that the
                // fault can hit no other write.
                setWriteFaultForTesting(10);
                queueMessageBoxAnswer(tk::IDOK);
            }
            tk::testing::menuCommand(w, kCmdOpen);
            setWriteFaultForTesting(-1);
            // Box 0 is the delete question, which puts the question about saving at index 1 and an
            // error box at index 2.
            ASSERT_GE(messageBoxes().size(), 2u);
            EXPECT_EQ(messageBoxes()[1].text, "Current file has changed...\r\nSave it before opening the new file?");
            EXPECT_EQ(messageBoxes()[1].caption, "Save File");
            EXPECT_EQ(messageBoxes()[1].style, tk::MB_YESNO | tk::MB_ICONQUESTION);
            if (c.makeSaveFail) {
                ASSERT_EQ(messageBoxes().size(), 3u);
                EXPECT_THAT(messageBoxes()[2].text, HasSubstr(first));
                // A failed save must leave the ledger marked as changed, or it could later be
                // closed without a question.
                EXPECT_EQ(ledger.dirty, 1);
            }
            EXPECT_EQ(ledger.budgetPath, c.opensOther ? other : first);
            EXPECT_EQ(ledger.transactionCount, c.opensOther ? 1 : 4);
            EXPECT_EQ(rowCount(), ledger.transactionCount);
        });
        EXPECT_EQ(readFile(first) != firstBytes, c.firstRewritten);
        if (c.firstRewritten) {
            // Reading the file back shows what was saved: four transactions, so the delete had
            // reached the disk before the other file was opened.
            LedgerState back;
            readBudgetFile(back, first);
            EXPECT_EQ(back.transactionCount, 4);
        }
    }
}

struct CloseCase {
    const char* what;
    bool dirty;
    std::vector<int> answers;  // the close question, then what follows it
    bool saveFails;
    // The window stays open both after Cancel and after a failed save, and in neither case has the
    // file been written.
    bool stillOpen;
    bool written;
};

TEST_F(UiTest, CloseCheck) {
    const CloseCase cases[] = {
        {"unchanged: no question", false, {}, false, false, false},
        {"Cancel keeps everything", true, {tk::IDCANCEL}, false, true, false},
        {"No closes without saving", true, {tk::IDNO}, false, false, false},
        {"Yes saves and closes", true, {tk::IDYES}, false, false, true},
        {"Yes with a failing save stays open", true, {tk::IDYES, tk::IDOK}, true, true, false},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.what);
        startAfresh();
        const std::string file = writeBudget("close.bgt", kFive);
        const std::string bytes = readFile(file);
        bool open = false;
        run(file, [&](tk::Window w) {
            if (c.dirty) {
                tk::listSelectRow(w, kMainList, 1);
                queueMessageBoxAnswer(tk::IDYES);
                tk::testing::click(w, kDeleteButton);
            }
            // The delete has already used its own answer, so these go to the close question and to
            // the error box of a failed save.
            for (int a : c.answers) queueMessageBoxAnswer(a);
            if (c.saveFails) setWriteFaultForTesting(0);
            tk::testing::closeBox(w);
            setWriteFaultForTesting(-1);
            open = tk::isWindow(w);
            // A changed ledger has the delete question as its first box. The failing save thus
            // ends with 1 + 2 = 3 boxes, and the unchanged case with none.
            const std::size_t first = c.dirty ? 1 : 0;
            ASSERT_EQ(messageBoxes().size(), first + c.answers.size());
            if (c.dirty) {
                EXPECT_EQ(messageBoxes()[1].text, "This file has been changed... do you want to save it?");
                EXPECT_EQ(messageBoxes()[1].caption, "File Changed");
                EXPECT_EQ(messageBoxes()[1].style, tk::MB_YESNOCANCEL | tk::MB_ICONEXCLAMATION);
            }
            if (open) {
                EXPECT_EQ(ledger.dirty, 1);
                // The delete stays in memory when closing is called off: four transactions, not
                // the five still in the file.
                EXPECT_EQ(ledger.transactionCount, 4);
                EXPECT_EQ(rowCount(), 4);
            }
        });
        EXPECT_EQ(open, c.stillOpen);
        EXPECT_EQ(readFile(file) != bytes, c.written);
    }
}

TEST_F(UiTest, SavingBeforeLeavingWithoutAFileAsksForOne) {
    const std::string target = path("chosen.bgt");
    const std::string other = writeBudget("other.bgt", {{20240301, "Pay", 10, Income}});
    for (const bool byOpen : {false, true}) {
        // The empty string cancels Save As; the target path accepts it.
        for (const std::string& chosen : {std::string(), target}) {
            SCOPED_TRACE(std::string(byOpen ? "Open" : "close") + ", Save As answered " + chosen);
            startAfresh();
            // An earlier pass may have saved here, and its file would satisfy the check at the
            // end. Removing a file that does not exist is no error.
            std::filesystem::remove(target);
            bool open = false;
            run("", [&](tk::Window w) {
                // Set by hand, since a ledger without a file has no transaction that could be
                // deleted to change it.
                ledger.dirty = 1;  // changes, and no file yet
                // Open shows its own file dialog before the changes are saved, so the file to open
                // has to be queued ahead of the Save As answer.
                if (byOpen) queueFileDialogAnswer(other);
                queueMessageBoxAnswer(tk::IDYES);
                queueFileDialogAnswer(chosen);
                if (byOpen)
                    tk::testing::menuCommand(w, kCmdOpen);
                else
                    tk::testing::closeBox(w);
                open = tk::isWindow(w);
                // Open shows two dialogs, the one for opening and then Save As; closing shows only
                // Save As.
                ASSERT_EQ(fileDialogs().size(), byOpen ? 2u : 1u);
                EXPECT_EQ(fileDialogs().back().title, "Save File");
                if (byOpen) {
                    // The other file opens only once the changes are safe.
                    EXPECT_EQ(ledger.budgetPath, chosen.empty() ? "" : other);
                    EXPECT_EQ(ledger.dirty, chosen.empty() ? 1 : 0);
                }
            });
            // Cancelling the file dialog keeps the window and the changes; choosing a file saves there.
            if (!byOpen) {
                EXPECT_EQ(open, chosen.empty());
            }
            EXPECT_EQ(std::filesystem::exists(target), !chosen.empty());
        }
    }
}

TEST_F(UiTest, ExitButtonMenuAndAltF4CloseTheProgram) {
    const std::string file = writeBudget("x.bgt", kFive);
    // Stands among the command ids as a marker, which the lambda below turns into a key press.
    constexpr int kAltF4 = -1;
    // Hides the global function of the same name inside this test, which is why the ordinary
    // commands go through ::give.
    auto give = [](tk::Window w, int command) {
        // Function keys are numbered in a row, so VK_F1 + 3 is F4. The key goes to the list and
        // has to work from there, not only from the window itself.
        if (command == kAltF4)
            tk::testing::pressKey(w, kMainList, tk::VK_F1 + 3, tk::FALT);
        else
            ::give(w, command);
    };
    for (int command : std::vector<int>{kExitButton, kCmdExit, kAltF4}) {
        SCOPED_TRACE(command);
        // Clears the boxes recorded for the command before, on which the check for no boxes and
        // the indexes below depend.
        tk::testing::reset();
        tk::testing::enableScripting();
        bool open = true;
        run(file, [&](tk::Window w) {
            give(w, command);
            open = tk::isWindow(w);
        });
        EXPECT_FALSE(open);
        EXPECT_THAT(messageBoxes(), IsEmpty());
        // With changes they go through the close check.
        run(file, [&](tk::Window w) {
            tk::listSelectRow(w, kMainList, 1);
            queueMessageBoxAnswer(tk::IDYES);
            tk::testing::click(w, kDeleteButton);
            // The command is given twice to the same window. Cancel has to leave it open for the
            // second try, where No lets it close without saving.
            queueMessageBoxAnswer(tk::IDCANCEL);
            give(w, command);
            ASSERT_TRUE(tk::isWindow(w));
            ASSERT_EQ(messageBoxes().size(), 2u);
            EXPECT_EQ(messageBoxes()[1].caption, "File Changed");
            queueMessageBoxAnswer(tk::IDNO);
            give(w, command);
            open = tk::isWindow(w);
        });
        EXPECT_FALSE(open);
    }
}

TEST_F(UiTest, NewThenCancelInSaveAs) {
    // 40 went into the fund and none came out.
    const std::string file = writeBudget("fund.bgt", {kFive[0], kFive[1], kFive[2]});
    run(file, [&](tk::Window w) {
        // The fund must not start at 0, or the 0 expected after New would prove nothing.
        ASSERT_FLOAT_EQ(ledger.fundBalance, 40);
        queueFileDialogAnswer("");
        tk::testing::menuCommand(w, kCmdNew);
        ASSERT_EQ(fileDialogs().size(), 1u);
        const auto& d = fileDialogs()[0];
        EXPECT_TRUE(d.save);
        EXPECT_EQ(d.title, "Save File");
        EXPECT_EQ(d.initialFolder, dir + "/");
        EXPECT_EQ(d.defaultExtension, "bgt");
        EXPECT_EQ(d.flags, tk::OFN_HIDEREADONLY | tk::OFN_LONGNAMES | tk::OFN_OVERWRITEPROMPT);
        ASSERT_EQ(d.filters.size(), 2u);
        EXPECT_EQ(d.filters[0].name, "Budget (*.bgt)");
        EXPECT_EQ(d.filters[0].pattern, "*.bgt");
        EXPECT_EQ(d.filters[1].name, "All Files (*.*)");
        EXPECT_THAT(messageBoxes(), IsEmpty());  // New does not ask
        EXPECT_EQ(ledger.transactionCount, 0);
        EXPECT_EQ(rowCount(), 0);
        EXPECT_EQ(ledger.budgetPath, "");
        // With Save As cancelled the status bar still shows the old path, although the ledger no
        // longer has one.
        EXPECT_EQ(tk::statusText(w, kStatusBar, 1), file);
        EXPECT_EQ(ledger.fundBalance, 0);
        EXPECT_EQ(ledger.transactionNameCount, 3);  // the names stay
        // New empties the transactions, the fund and the path but keeps the categories. The count
        // is an ASSERT because the next line reads the second category.
        ASSERT_EQ(ledger.expenseCount, 2);
        EXPECT_EQ(ledger.expenseCategories(2).name.trimmed(), "Rent");
        ASSERT_EQ(ledger.incomeCount, 1);
        EXPECT_EQ(ledger.incomeCategories(1).name.trimmed(), "Wages");

        // Save now offers Save As again; cancelled, the question's Yes writes nothing and says nothing.
        queueFileDialogAnswer("");
        queueMessageBoxAnswer(tk::IDYES);
        tk::testing::menuCommand(w, kCmdSave);
        // The count goes on from New's own dialog: 1 + 1 = 2.
        EXPECT_EQ(fileDialogs().size(), 2u);
        ASSERT_EQ(messageBoxes().size(), 1u);
        EXPECT_EQ(messageBoxes()[0].text, "Save this file now?");
        EXPECT_EQ(messageBoxes()[0].caption, "Save File");
        EXPECT_EQ(messageBoxes()[0].style, tk::MB_YESNO | tk::MB_ICONQUESTION);
    });
    // Nothing but the fixture and the template in the folder.
    EXPECT_EQ(entriesIn(dir), 2);
}

TEST_F(UiTest, NewThenSaveAsWritesTheFile) {
    run(writeBudget("five.bgt", kFive), [&](tk::Window w) {
        const std::string fresh = path("fresh.bgt");
        queueFileDialogAnswer(fresh);
        tk::testing::menuCommand(w, kCmdNew);
        EXPECT_EQ(ledger.budgetPath, fresh);
        EXPECT_EQ(tk::statusText(w, kStatusBar, 1), fresh);
        // Read into a separate ledger, so the counts come from the file and not from memory. The
        // new file has no transactions but already carries the two expense categories.
        LedgerState back;
        readBudgetFile(back, fresh);
        EXPECT_EQ(back.transactionCount, 0);
        EXPECT_EQ(back.expenseCount, 2);
    });
}

// New with unsaved changes asks first, as closing does: Cancel keeps everything, Yes saves them, No drops them.
TEST_F(UiTest, NewAsksBeforeDroppingUnsavedChanges) {
    const std::string file = writeBudget("five.bgt", kFive);
    const std::string before = readFile(file);
    run(file, [&](tk::Window w) {
        // Setting the flag is enough to bring up the question; the transactions themselves need
        // not differ from the file.
        ledger.dirty = 1;
        queueMessageBoxAnswer(tk::IDCANCEL);
        tk::testing::menuCommand(w, kCmdNew);
        ASSERT_EQ(messageBoxes().size(), 1u);
        EXPECT_EQ(messageBoxes()[0].text, "This file has been changed... do you want to save it?");
        EXPECT_EQ(messageBoxes()[0].caption, "File Changed");
        EXPECT_EQ(messageBoxes()[0].style, tk::MB_YESNOCANCEL | tk::MB_ICONEXCLAMATION);
        EXPECT_EQ(ledger.transactionCount, 5);
        EXPECT_EQ(rowCount(), 5);
        EXPECT_EQ(ledger.budgetPath, file);
        EXPECT_EQ(ledger.dirty, 1);
        // Cancel stops New before its Save As dialog, so there is no file answer to queue for this
        // step.
        EXPECT_THAT(fileDialogs(), IsEmpty());

        // Yes writes the changed ledger to its file before New replaces it.
        tk::listSelectRow(w, kMainList, 1);
        queueMessageBoxAnswer(tk::IDYES);  // delete
        tk::testing::click(w, kDeleteButton);
        queueMessageBoxAnswer(tk::IDYES);  // save the changes
        queueFileDialogAnswer("");         // then cancel New's Save As
        tk::testing::menuCommand(w, kCmdNew);
        LedgerState saved;
        readBudgetFile(saved, file);
        // Four and not five: the file was written while the ledger still held its transactions.
        // Saving after New had emptied it would have left 0.
        EXPECT_EQ(saved.transactionCount, 4);
        EXPECT_EQ(ledger.transactionCount, 0);

        // No drops them: the file stays as it is.
        const std::string savedBytes = readFile(file);
        // The cancelled New left an empty ledger. Marking it as changed brings the question back,
        // and No must keep those empty contents out of the file.
        ledger.dirty = 1;
        queueMessageBoxAnswer(tk::IDNO);
        queueFileDialogAnswer("");
        tk::testing::menuCommand(w, kCmdNew);
        EXPECT_EQ(readFile(file), savedBytes);
    });
    // The difference comes from the Yes step alone, since the bytes were shown to stay the same
    // after No.
    EXPECT_NE(readFile(file), before);
}

TEST_F(UiTest, SaveAsksAndWrites) {
    const std::string file = writeBudget("five.bgt", kFive);
    run(file, [&](tk::Window w) {
        tk::listSelectRow(w, kMainList, 1);
        queueMessageBoxAnswer(tk::IDYES);
        tk::testing::click(w, kDeleteButton);
        queueMessageBoxAnswer(tk::IDNO);
        tk::testing::menuCommand(w, kCmdSave);
        // Answering No must keep the ledger marked as changed, so that the second Save still has
        // something to write.
        EXPECT_EQ(ledger.dirty, 1);
        queueMessageBoxAnswer(tk::IDYES);
        tk::testing::menuCommand(w, kCmdSave);
        EXPECT_EQ(ledger.dirty, 0);
        // The ledger already has a path, so Save goes straight to its question.
        EXPECT_THAT(fileDialogs(), IsEmpty());
    });
    LedgerState back;
    readBudgetFile(back, file);
    EXPECT_EQ(back.transactionCount, 4);
}

TEST_F(UiTest, SaveWritesTheStartedPathOrOffersSaveAsFirst) {
    struct Case {
        const char* what;
        std::string tail;    // the command line
        std::string chosen;  // the Save As answer; "" when no dialog is expected
        std::string written;
    };
    const Case cases[] = {
        {"started with a file that does not exist yet", path("new.bgt"), "", path("new.bgt")},
        {"started without a file", "", path("chosen.bgt"), path("chosen.bgt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAfresh();
        run(c.tail, [&](tk::Window w) {
            if (!c.chosen.empty()) queueFileDialogAnswer(c.chosen);
            queueMessageBoxAnswer(tk::IDYES);  // the question still follows a Save As that chose a file
            tk::testing::menuCommand(w, kCmdSave);
            // A path from the command line is enough, even if no such file exists yet; Save As
            // appears only when there is no path at all.
            EXPECT_EQ(fileDialogs().size(), c.chosen.empty() ? 0u : 1u);
            ASSERT_EQ(messageBoxes().size(), 1u);
            EXPECT_EQ(messageBoxes()[0].text, "Save this file now?");
            EXPECT_EQ(ledger.budgetPath, c.written);
            EXPECT_EQ(tk::statusText(w, kStatusBar, 1), c.written);
        });
        EXPECT_TRUE(isExistingFile(c.written));
    }
}

struct FailCase {
    const char* what;
    int command;
    std::string target;  // $ is the scratch folder; for Save, the file the program was started with
    // With -1 no fault is set and the path itself makes the save fail. 0 fails the first write,
    // and 20 lets part of the file through.
    long long faultAfter;
};

TEST_F(UiTest, FailedSavesAreToldAndLoseNothing) {
    // A file where the path needs a folder, so that plain/b.bgt cannot be created.
    writeFile(path("plain"), "not a folder");
    const FailCase cases[] = {
        {"Save As, missing folder", kCmdSaveAs, "$/gone/b.bgt", -1},
        {"Save As, a plain file as the folder", kCmdSaveAs, "$/plain/b.bgt", -1},
        {"Save As, the device fails half-way", kCmdSaveAs, "$/five.bgt", 20},
        {"Save As, the device fails at once", kCmdSaveAs, "$/five.bgt", 0},
        {"Save, the device fails half-way", kCmdSave, "$/five.bgt", 20},
        {"Save, started with a file in a missing folder", kCmdSave, "$/gone/b.bgt", -1},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.what);
        startAfresh();
        const std::string file = writeBudget("five.bgt", kFive);
        const std::string bytes = readFile(file);
        std::string target = c.target;
        // Each target in the table must contain a $: without one, find returns npos and replace
        // throws. "$/gone/b.bgt" becomes the scratch folder followed by /gone/b.bgt.
        target.replace(target.find('$'), 1, dir);
        // Save writes to the path the program was started with, so a bad target has to come from
        // the command line. Save As starts from the good file and gets its target from the dialog.
        const std::string started = c.command == kCmdSave ? target : file;
        run(started, [&](tk::Window w) {
            if (rowCount() > 0) {
                tk::listSelectRow(w, kMainList, 1);
                queueMessageBoxAnswer(tk::IDYES);
                tk::testing::click(w, kDeleteButton);
            } else {
                ledger.dirty = 1;  // nothing loaded from the missing folder; changes all the same
            }
            const int transactions = ledger.transactionCount;
            // The delete has shown one box and the missing folder none, so the count further down
            // is taken from here.
            const std::size_t boxesBefore = messageBoxes().size();
            setWriteFaultForTesting(c.faultAfter);
            if (c.command == kCmdSaveAs)
                queueFileDialogAnswer(target);
            else
                queueMessageBoxAnswer(tk::IDYES);  // "Save this file now?"
            // Meant for the error box, the last one on either path.
            queueMessageBoxAnswer(tk::IDOK);
            tk::testing::menuCommand(w, c.command);
            setWriteFaultForTesting(-1);
            // Save adds its question and the error box, Save As just the error box.
            ASSERT_EQ(messageBoxes().size(), boxesBefore + (c.command == kCmdSave ? 2 : 1));
            const auto& box = messageBoxes().back();
            EXPECT_EQ(box.caption, "Save File");
            EXPECT_EQ(box.style, tk::MB_OK | tk::MB_ICONERROR);
            EXPECT_THAT(box.text, HasSubstr("Could not save " + target + ":\r\n"));
            // The reason follows the path and is not empty.
            const std::string afterPath = box.text.substr(box.text.find(":\r\n") + 3);
            EXPECT_NE(afterPath.substr(0, afterPath.find("\r\n")), "");
            EXPECT_THAT(box.text, HasSubstr("Your changes are kept; nothing was lost."));
            EXPECT_EQ(ledger.dirty, 1);
            EXPECT_EQ(ledger.budgetPath, started);
            EXPECT_EQ(tk::statusText(w, kStatusBar, 1), started);
            EXPECT_EQ(ledger.transactionCount, transactions);
        });
        // This holds even where five.bgt is itself the target and the write breaks off half-way:
        // the old contents must survive a failed save.
        EXPECT_EQ(readFile(file), bytes);
        // A failed save must not create the missing folder on the way.
        EXPECT_FALSE(std::filesystem::exists(path("gone")));
    }
}

TEST_F(UiTest, SaveNeverWritesToARelativePath) {
    run("", [&](tk::Window w) {
        ledger.budgetPath = "relative.bgt";
        ledger.dirty = 1;
        queueMessageBoxAnswer(tk::IDYES);
        // The save question is answered Yes, so the refusal comes in a second box, and this answer
        // is for that one.
        queueMessageBoxAnswer(tk::IDOK);
        tk::testing::menuCommand(w, kCmdSave);
        ASSERT_EQ(messageBoxes().size(), 2u);
        EXPECT_THAT(messageBoxes()[1].text, HasSubstr("relative.bgt"));
        EXPECT_EQ(ledger.dirty, 1);
        ledger.dirty = 0;
    });
    // A relative path would end up in the working directory of the test, not in the scratch
    // folder, so that is where to look.
    EXPECT_FALSE(std::filesystem::exists("relative.bgt"));
}

TEST_F(UiTest, BackRestoresTheFullList) {
    run(writeBudget("five.bgt", kFive), [&](tk::Window w) {
        // A stand-in for the filters window, hidden while its result is shown.
        const tk::Window filters = tk::createDialog(w, "Filters", tk::kDefaultPosition, tk::kDefaultPosition, 300, 200,
                                                    tk::WS_SYSMENU | tk::DS_MODALFRAME);
        tk::showModeless(filters, [](tk::Window, const tk::Message&) { return 0; });
        tk::showWindow(filters, false);
        // Back finds the filters window through this shared handle and shows it again.
        filtersWindow = filters;
        // A results view as search leaves it: another title, "Back", two rows.
        tk::setTitle(w, "Matching Transactions Found");
        tk::setText(w, kExitButton, "Back");
        tk::listClear(w, kMainList);
        tk::listInsertRow(w, kMainList, 1, {{"01-05-2024"}, {"Groceries"}, {"55.50"}, {""}, {"Expense"}, {""}});
        tk::listInsertRow(w, kMainList, 2, {{"01-02-2024"}, {"Rent"}, {"700.00"}, {""}, {"Expense"}, {""}});
        // The map has to match the two rows inserted above: row 1 is Groceries at position 5, row
        // 2 is Rent at position 2.
        ledger.rowToRecord.recreate(2);
        ledger.rowToRecord(1) = 5;
        ledger.rowToRecord(2) = 2;
        // A delete in the results view deletes the transaction of the selected result row.
        tk::listSelectRow(w, kMainList, 2);
        queueMessageBoxAnswer(tk::IDYES);
        tk::testing::click(w, kDeleteButton);
        EXPECT_EQ(ledger.transactionCount, 4);
        EXPECT_EQ(rowCount(), 1);
        // Removing position 2 moves Groceries from 5 to 4, so the result row that is left must be
        // renumbered too, or it would point past the end.
        EXPECT_EQ(ledger.rowToRecord(1), 4);
        EXPECT_EQ(ledger.transactions(4).name.trimmed(), "Groceries");

        EXPECT_FALSE(tk::isWindowVisible(filters));
        // The same button that exits from the full list goes back from the results, so the main
        // window must still be there after the click.
        tk::testing::click(w, kExitButton);
        EXPECT_TRUE(tk::isWindow(w));
        EXPECT_TRUE(tk::isWindowVisible(filters));
        EXPECT_EQ(tk::title(w), "Pursely - Ver 1.11");
        EXPECT_EQ(tk::text(w, kExitButton), "Exit program");
        EXPECT_EQ(rowCount(), 4);
        EXPECT_THAT(rowMap(), ElementsAre(4, 3, 2, 1));
        EXPECT_THAT(names(), ElementsAre("Groceries", "Out of savings", "Into savings", "Beginning balance"));
        // The oldest transaction is in the bottom row, and its balance is its own amount.
        EXPECT_EQ(rawCell(4, 6), "1000.00");
        // Ended first and then forgotten, so that no handle of a closed window is left for a later
        // test.
        tk::endDialog(filters);
        filtersWindow = 0;
    });
}

TEST_F(UiTest, DeleteSaveCloseAndStartAgain) {
    const std::string file = writeBudget("story.bgt", kFive);
    std::string deleted;
    run(quoted(file), [&](tk::Window w) {
        tk::testing::listClick(w, kMainList, 2, 2);
        ASSERT_EQ(tk::listSelectedRow(w, kMainList), 2);
        // Noted before the delete, because row 2 then shows the next older transaction.
        deleted = rawCell(2, 2);
        queueMessageBoxAnswer(tk::IDYES);  // delete it
        tk::testing::click(w, kDeleteButton);
        // Saving where it cannot be written is told, and nothing is lost.
        queueFileDialogAnswer(path("no such folder/story.bgt"));
        queueMessageBoxAnswer(tk::IDOK);
        tk::testing::menuCommand(w, kCmdSaveAs);
        EXPECT_EQ(ledger.dirty, 1);
        queueMessageBoxAnswer(tk::IDYES);  // "Save this file now?"
        tk::testing::menuCommand(w, kCmdSave);
        tk::testing::closeBox(w);  // saved: no question
        EXPECT_FALSE(tk::isWindow(w));
    });
    // The delete question, the error from Save As and the question from Save. A fourth box would
    // mean that closing had asked despite the save.
    ASSERT_EQ(messageBoxes().size(), 3u);
    EXPECT_EQ(messageBoxes()[1].caption, "Save File");
    EXPECT_THAT(messageBoxes()[1].text, HasSubstr("no such folder/story.bgt"));
    startAfresh();
    // The second start reads the file from disk, so the four rows and the missing name show that
    // the delete was really saved.
    run(quoted(file), [&](tk::Window) {
        EXPECT_EQ(rowCount(), 4);
        EXPECT_THAT(names(), ::testing::Not(::testing::Contains(deleted)));
    });
}

// The last line is what needs repair: the test of the version line changes its 9 to 1, and no
// repair is reported.
const char* kNeedsRepair = "\"1.11\"\r\n1,0\r\n\"Food\",1,0,0,0,0\r\n1\r\n20240101,\"Lunch\",5,1,1,1\r\n9,5\r\n";

TEST_F(UiTest, RepairsAreToldOnceAtStartUpAndAtOpen) {
    const std::string damaged = path("damaged.bgt");
    writeFile(damaged, kNeedsRepair);
    {
        LedgerState probe;
        // Makes sure that the reader itself finds something to repair. Otherwise a missing message
        // box below would point to the wrong place.
        ASSERT_FALSE(readBudgetFile(probe, damaged).repairs.empty());
    }
    queueMessageBoxAnswer(tk::IDOK);
    run(damaged, [&](tk::Window w) {
        ASSERT_EQ(messageBoxes().size(), 1u);
        EXPECT_EQ(messageBoxes()[0].caption, kRepairCaption);
        EXPECT_THAT(messageBoxes()[0].text, HasSubstr(damaged));
        EXPECT_THAT(messageBoxes()[0].text, HasSubstr("Saving will write the repaired ledger"));
        EXPECT_EQ(rowCount(), 1);  // told after the list is there

        queueFileDialogAnswer(damaged);
        queueMessageBoxAnswer(tk::IDOK);
        tk::testing::menuCommand(w, kCmdOpen);
        // Each load reports its own repairs, so opening the same file again brings the total to 2.
        EXPECT_EQ(messageBoxes().size(), 2u);
        EXPECT_EQ(messageBoxes()[1].caption, kRepairCaption);
    });
}

TEST_F(UiTest, AnotherVersionLineIsNoRepair) {
    const std::string old = path("old.bgt");
    std::string bytes = kNeedsRepair;
    // Takes away the need for repair, so that the version is the only thing left to object to. The
    // version's four characters start at index 1, after the opening quote.
    bytes.replace(bytes.find("9,5"), 3, "1,5");
    bytes.replace(1, 4, "1.02");
    writeFile(old, bytes);
    run(old, [&](tk::Window) {
        EXPECT_THAT(messageBoxes(), IsEmpty());
        EXPECT_EQ(rowCount(), 1);
    });
}

TEST(RepairText, ListsAtMostAFewRepairs) {
    std::vector<std::string> many;
    for (int i = 1; i <= 30; ++i) many.push_back("repair " + std::to_string(i));
    const std::string text = repairMessageText("/x/y.bgt", many);
    EXPECT_THAT(text, HasSubstr("/x/y.bgt"));
    EXPECT_THAT(text, HasSubstr("repair 12\r\n"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("repair 13")));
    // Of 30 repairs the first 12 are listed and the other 30 - 12 = 18 are only counted.
    EXPECT_THAT(text, HasSubstr("18 more"));
    // No repairs give an empty text, not a message with an empty list.
    EXPECT_EQ(repairMessageText("/x/y.bgt", {}), "");
}

}  // namespace
