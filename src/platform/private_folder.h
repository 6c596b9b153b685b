#pragma once

#include <QString>

// A folder of this run under the user's temporary folder that no other user can enter or change,
// so that a file checked there stays the file that was checked, and two clients never meet in
// it. Made on first use and removed with the object, unless a file in it was handed to a program
// that reads it after this process has ended.
class PrivateFolder {
public:
    PrivateFolder() = default;
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

    // Empty when none could be made.
    QString path();
    // Removes it with all it holds; the next path() makes a fresh one.
    void discard();
    // Keeps the folder past this process when the file lies in it.
    void keepFor(const QString &file);

private:
    QString _path;
    bool _kept = false;
};

// Makes a folder of a fresh name, starting with `namePrefix`, in `parent`, open to its owner
// alone from the moment it exists; empty when none could be made.
QString makeOwnerOnlyFolder(const QString &parent, const QString &namePrefix);
