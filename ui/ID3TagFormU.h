#pragma once

// The small modal editor of one file's tag, or of several at once: their
// title, artist, album, year, track, comment and genre.

#include "MediaInfoUtil.h"
#include "codepage/TagCodec.h"
#include "door/FileIdentity.h"
#include "names/NameForm.h"
#include "plans/FieldChanges.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class TTagFieldValidator;

namespace Ui {
class TID3TagForm;
}

class TID3TagForm : public QDialog {
    Q_OBJECT
public:
    explicit TID3TagForm(QWidget* parent = nullptr);
    ~TID3TagForm() override;

    // The file and the copy of its tag that the next showing edits, and
    // the file as it was when that copy was read: Save writes only while
    // it is still so.
    void SetFileAndTag(const std::string& FileName, const TID3v1Tag& Tag,
                       const TFileIdentity& Identity);
    // The records of several files that the next showing edits: a value
    // they all share is shown, a field where they differ is empty. Save
    // then writes nothing itself but keeps the fields the user changed
    // (Changes()), for the window to write to every file.
    void SetSeveral(const std::vector<TID3v1Tag>& Tags);
    bool Several() const { return !FSeveral.empty(); }
    const TFieldChanges& Changes() const { return FChanges; }
    // What writes the record of one file, journalled, and gives why it
    // could not; without one, Save writes the file itself.
    using TSaver = std::function<std::string(const TID3v1Tag&)>;
    void SetSaver(TSaver Saver) { FSaver = std::move(Saver); }
    // How the fields are read and stored: the list's code page.
    void SetCodec(const TTagCodec& Codec);
    // The window's choice of names: where it is a custom format that the
    // file's name matches, the editor offers to fill the format's fields
    // from the name (btnFieldsFromFilename).
    void SetNameForm(const TNameForm& Form) { FForm = Form; }
    const std::string& FileName() const { return FFileName; }
    const TID3v1Tag& Tag() const { return FTag; }

public slots:
    void FormShow();
    void btnSaveClick();
    void btnTitleFromFilenameClick();
    void btnFieldsFromFilenameClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    // A text field of the record and its edit: where its bytes stand in the
    // record, how many it holds, and the text it showed when the editor
    // opened.
    struct TTextField {
        QLineEdit* Edit;
        QLabel* Room; // its bytes left, where it counts them
        TTagFieldValidator* Validator;
        std::size_t Offset, Width;
        QString Shown;
    };
    TTextField MakeField(QLineEdit* Edit, QLabel* Room, std::size_t Offset, std::size_t Width);
    void ShowField(TTextField& Field);
    static void ShowRoomLeft(const TTextField& Field);
    // The bytes a field gets from its edit: the original bytes while the
    // text is still what was shown, so a field survives a Save untouched in
    // any code page; the text as the list's code page stores it in Width
    // bytes once the user has changed it. Unstorable gets the characters
    // it cannot store, ReadsBack text whose stored form would read back as
    // other text.
    void StoreField(const TTextField& Field, std::size_t Width, std::string& Unstorable,
                    std::string& ReadsBack);
    void ShowSeveral();
    // Save on several files: the fields changed, as they are stored.
    void KeepChanges();
    // Tells why nothing is written, when Unstorable or ReadsBack (from
    // AddRefusal) says anything; true then.
    bool RefuseToStore(const std::string& Unstorable, const std::string& ReadsBack);
    // The width a changed comment is stored in: 28 where a track stands.
    std::size_t CommentWidth(bool TrackStands) const;
    // The track the edit gives, 0 for none.
    int TrackShown() const;
    // A track leaves the comment 28 bytes: a longer comment is cut to fit.
    void FollowTrack();
    void FillGenres();
    // The fields the file's name gives by the custom format, if it matches.
    std::optional<TCustomFormat::TValues> ValuesFromName() const;
    void OfferFieldsFromName();

    std::unique_ptr<Ui::TID3TagForm> ui;
    std::vector<TTextField> FFields; // title, artist, album, year, comment
    std::string FFileName;
    TID3v1Tag FTag = EmptyID3v1Tag();
    TFileIdentity FIdentity;
    TTagCodec FCodec;
    bool FGenrePicked = false;
    std::vector<TID3v1Tag> FSeveral;
    TFieldChanges FChanges;
    TSaver FSaver;
    TNameForm FForm;
};

extern TID3TagForm* ID3TagForm;
