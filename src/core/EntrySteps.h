#pragma once
// The Add / Save / Cancel steps of an entry window, and the mode they move between.
//
// The window keeps its mode here as a value: idle (nothing being typed), adding (a new record being
// typed) or editing (a stored record loaded for change). Its handlers read mode(), never a caption.
// One step of the window's own (`show`) turns the mode into captions and enabled flags, and runs
// each time the mode is set.
//
//   Add while idle (or editing) shows the adding mode (so the form is open for typing) and runs
//   `begin`; when begin refuses, the mode shown before comes back.
//   Add while adding runs `save`; when the record is stored the mode becomes idle.
//   Close while idle runs `close`. Close while adding or editing asks "Do you want to Cancel
//   Transaction?"; on Yes the mode becomes idle and `cancel` runs (clearing the form, say), on No
//   nothing changes.
//
// A step that ends in another mode (an entry kept open for the next record, say) sets it itself
// with setMode() and returns false.
#include <QString>
#include <functional>

class mgButton;

enum class EntryMode { Idle, Adding, Editing };

class EntrySteps {
public:
    struct Steps {
        std::function<void(EntryMode)> show;  // captions and enabled flags from the mode
        std::function<bool()> begin;          // readies the form for a new record; true when the entry started
        std::function<bool()> save;           // stores the new record; true when it was stored
        std::function<void()> cancel;         // the entry is given up (after Yes, the mode idle)
        std::function<void()> close;          // closes the window
    };

    EntrySteps() = default;
    explicit EntrySteps(Steps steps) : m_steps(std::move(steps)) {}
    void setSteps(Steps steps) { m_steps = std::move(steps); }

    EntryMode mode() const { return m_mode; }
    bool idle() const { return m_mode == EntryMode::Idle; }
    bool adding() const { return m_mode == EntryMode::Adding; }
    bool editing() const { return m_mode == EntryMode::Editing; }
    // Adding or editing: closing would lose what was typed.
    bool inProgress() const { return m_mode != EntryMode::Idle; }

    // Keeps the mode and shows it.
    void setMode(EntryMode mode);

    // The Add / Save command.
    void addOrSave();
    // The Close / Cancel command; `title` is the title of the question's box (an empty title unless given).
    void closeOrCancel(const QString &title = QString());
    // While a new record is being typed another cannot be loaded: says "Save your transaction
    // first" and returns true.
    bool refusedWhileAdding() const;

    // Asks "Do you want to Cancel Transaction?" (Yes and No; an empty title unless given); true on Yes.
    static bool askCancelTransaction(const QString &title = QString());

    // The usual captions of the two commands for a mode: "&Add" / "&Save", "&Close" / "&Cancel".
    static QString addCaption(EntryMode mode);
    static QString closeCaption(EntryMode mode);
    // The four commands of most entry windows shown for a mode: `add` "&Add" ("&Save" while adding,
    // off while editing), `update` and `remove` (off while adding), `close` "&Close" ("&Cancel"
    // while adding or editing).
    static void showCommands(EntryMode mode, mgButton *add, mgButton *update, mgButton *remove, mgButton *close);

private:
    Steps m_steps;
    EntryMode m_mode = EntryMode::Idle;
};
