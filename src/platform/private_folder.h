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

    // Removes the folders that earlier runs left in `parent`: those with a name of the kind
    // path() makes that are plain folders of this user's own, open to no one else; a link, another
    // user's folder and anything else of that name stay. Only while this process holds the
    // one-client lock: a running client's folder would go as well. Returns how many went.
    static int removeStale(const QString &parent);

private:
    QString _path;
    bool _kept = false;
};

// Makes a folder of a fresh name, starting with `namePrefix`, in `parent`, open to its owner
// alone from the moment it exists; empty when none could be made.
QString makeOwnerOnlyFolder(const QString &parent, const QString &namePrefix);
// Whether the path is a folder itself, not a link to one, owned by this process's user and open
// to no one else.
bool isOwnerOnlyFolder(const QString &path);
