// The folder model of the panels: folders before files, each by name ignoring
// case; hidden entries left out; a ref filter deciding; links counted as what they
// lead to; sizes as people read them; type-ahead; and the parents for the path menu.
#include "DirectoryModel.h"
#include "FilePanel.h"
#include "TempFolder.h"

using test::TempFolder;

using kit::DirectoryEntry;
using kit::DirectoryModel;

namespace {

// A slash after each folder lets one comparison check both the order and what was taken for a
// folder.
std::vector<std::string> names(const DirectoryModel& model)
{
    std::vector<std::string> found;
    for (const DirectoryEntry& entry : model.Entries())
        found.push_back(entry.name + (entry.isDirectory ? "/" : ""));
    return found;
}

class OnlyPictures : public BRefFilter {
public:
    // Folders pass whatever their name, and the link to a folder passes too, so the stat must
    // describe what the link leads to. The length test comes first because substr would throw if
    // size() - 4 wrapped round; it also turns away a file named just ".png".
    bool Filter(const entry_ref* ref, BNode*, struct stat* st, const char*) override
    {
        std::string name = ref->name;
        return S_ISDIR(st->st_mode) || (name.size() > 4 && name.substr(name.size() - 4) == ".png");
    }
};

}  // namespace

TEST(DirectoryModel, ListsFoldersFirstThenFilesByNameWithoutHiddenOnes)
{
    TempFolder folder;
    folder.MakeFolder("pictures");
    folder.MakeFolder("Archive");
    folder.MakeFile("b.png", 10);
    folder.MakeFile("A.png");
    folder.MakeFile("a.png");
    folder.MakeFile("notes.txt");
    folder.MakeFile(".hidden");
    ASSERT_EQ(symlink(folder.Path("pictures").c_str(), folder.Path("link to pictures").c_str()), 0);
    entry_ref ref;
    ASSERT_EQ(get_ref_for_path(folder.Path().c_str(), &ref), B_OK);

    DirectoryModel model;
    ASSERT_EQ(model.Read(ref, nullptr), B_OK);
    // The link sorts among the folders. "A.png" and "a.png" are equal when case is ignored, and
    // the capital is expected first.
    EXPECT_EQ(names(model), (std::vector<std::string>{"Archive/", "link to pictures/", "pictures/", "A.png", "a.png",
                                                      "b.png", "notes.txt"}));
    EXPECT_TRUE(model.Entries()[1].isLink);
    EXPECT_EQ(model.Entries()[5].size, 10);

    OnlyPictures filter;
    ASSERT_EQ(model.Read(ref, &filter), B_OK);
    EXPECT_EQ(names(model),
              (std::vector<std::string>{"Archive/", "link to pictures/", "pictures/", "A.png", "a.png", "b.png"}));

    // The second argument is the index where the search starts, itself included. "a" from 4 stays
    // on "a.png"; from 5 it passes "b.png" and comes round to "Archive" at 0.
    EXPECT_EQ(model.FindPrefix("B", 0), 5);
    EXPECT_EQ(model.FindPrefix("a", 4), 4) << "searching from the current entry on";
    EXPECT_EQ(model.FindPrefix("a", 5), 0) << "and round to the start";
    EXPECT_EQ(model.FindPrefix("zz", 0), -1);

    entry_ref missing;
    // A ref can be made for a name that does not exist as long as its parent does, so the failure
    // has to come from Read, which must also drop the entries of the earlier listing.
    ASSERT_EQ(get_ref_for_path(folder.Path("gone").c_str(), &missing), B_OK);
    EXPECT_NE(model.Read(missing, nullptr), B_OK);
    EXPECT_TRUE(model.Entries().empty());
}

TEST(DirectoryModel, SizesReadAsPeopleReadThem)
{
    struct Case {
        off_t size;
        const char* text;
    };
    // 1023 is the last size given in bytes; 1536 / 1024 gives 1.5 KiB. The cast on the last size
    // widens it before the shift, which would overflow an int.
    const Case cases[] = {{0, "0 bytes"},
                          {1, "1 byte"},
                          {1023, "1023 bytes"},
                          {1024, "1.0 KiB"},
                          {1536, "1.5 KiB"},
                          {5 * 1024 * 1024, "5.0 MiB"},
                          {(off_t)3 << 40, "3.0 TiB"}};
    for (const Case& c : cases) {
        DirectoryEntry entry;
        entry.size = c.size;
        EXPECT_EQ(DirectoryModel::SizeText(entry), c.text) << c.size;
    }
    DirectoryEntry folder;
    folder.isDirectory = true;
    EXPECT_EQ(DirectoryModel::SizeText(folder), "");
}

TEST(DirectoryModel, TheParentsRunUpToTheRoot)
{
    TempFolder folder;
    folder.MakeFolder("deep");
    entry_ref ref;
    ASSERT_EQ(get_ref_for_path(folder.Path("deep").c_str(), &ref), B_OK);
    std::vector<entry_ref> refs;
    std::vector<std::string> paths;
    ASSERT_EQ(DirectoryModel::Parents(ref, &refs, &paths), B_OK);
    // The folder, its parent and the root make three at least; the check also guards the index
    // used below.
    ASSERT_GE(paths.size(), 3u);
    EXPECT_EQ(paths.front(), folder.Path("deep"));
    EXPECT_EQ(paths[1], folder.Path());
    EXPECT_EQ(paths.back(), "/");
    EXPECT_EQ(refs.size(), paths.size());
}
