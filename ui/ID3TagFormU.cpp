/*
 * Edits the ID3v1 record of one file, or of several at once, in a modal dialog. The caller hands
 * over the records, the code page and the form of names first; showing the dialog then fills the
 * edits from them. Rows in FFields tie an edit to its validator and to its bytes in the record, so
 * loops can move text in and out of FTag. For one file, Save patches FTag and passes it to FSaver
 * or, without one, to a TTagWriter; for several it just gathers FChanges for the caller. Text that
 * the code page refuses stops the save as a whole.
 */
#include "ID3TagFormU.h"
#include "ui_ID3TagFormU.h"

#include "MediaInfoUtil.h"
#include "codepage/Utf8Text.h"
#include "desktop/ErrorReport.h"
#include "editor/TagFieldValidator.h"
#include "names/NamePatterns.h"
#include "names/PathRules.h"
#include "tags/Genres.h"
#include "tags/TagWriter.h"
#include "text/DisplayText.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>
#include <cstddef>
#include <cstring>

TID3TagForm* ID3TagForm = nullptr;

TID3TagForm::TID3TagForm(QWidget* parent) : QDialog(parent), ui(new Ui::TID3TagForm) {
    ui->setupUi(this);
    setObjectName("ID3TagForm");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(321, 354);
    ui->btnSave->setIcon(QIcon(":/icons/document-save.svg"));
    ui->btnTitleFromFilename->setIcon(QIcon(":/icons/magic-wand.svg"));
    ui->btnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // The labels' sizes are those of their texts in the font at hand.
    for (QLabel* Label : {ui->lblTitle, ui->lblArtist, ui->lblAlbum, ui->lblYear, ui->lblTrack,
                          ui->lblComment, ui->lblGenre})
        Label->adjustSize();
    ui->lblYear->setBuddy(ui->txtYear);
    ui->lblTrack->setBuddy(ui->txtTrack);
    ui->lblComment->setBuddy(ui->txtComment);
    ui->lblGenre->setBuddy(ui->cbGenre);

    // The order matters: KeepChanges pairs these rows by index with the members of FChanges, and
    // FollowTrack takes the last row to be the comment.
    FFields = {
        MakeField(ui->txtTitle, ui->lblTitleRoom, offsetof(TID3v1Tag, Title), sizeof FTag.Title),
        MakeField(ui->txtArtist, ui->lblArtistRoom, offsetof(TID3v1Tag, Artist),
                  sizeof FTag.Artist),
        MakeField(ui->txtAlbum, ui->lblAlbumRoom, offsetof(TID3v1Tag, Album), sizeof FTag.Album),
        MakeField(ui->txtYear, ui->lblYearRoom, offsetof(TID3v1Tag, Year), sizeof FTag.Year),
        MakeField(ui->txtComment, ui->lblCommentRoom, offsetof(TID3v1Tag, Comment),
                  sizeof FTag.Comment),
    };
    for (std::size_t I = 0; I < FFields.size(); ++I)
        connect(FFields[I].Edit, &QLineEdit::textChanged, this,
                [this, I] { ShowRoomLeft(FFields[I]); });
    // The validator lets unfinished input such as "0" stand in the edit, so btnSaveClick checks
    // the range again.
    ui->txtTrack->setValidator(new QIntValidator(1, 255, this));
    connect(ui->txtTrack, &QLineEdit::textChanged, this, &TID3TagForm::FollowTrack);
    FillGenres();
    // QComboBox emits activated when the user picks an item, not on setCurrentIndex, so filling
    // the form does not count as a pick.
    connect(ui->cbGenre, &QComboBox::activated, this, [this] { FGenrePicked = true; });

    connect(ui->btnSave, &QPushButton::clicked, this, [this] {
        // The result is OK before the save runs, and stays OK if it fails.
        setResult(QDialog::Accepted);
        btnSaveClick();
        done(QDialog::Accepted);
    });
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnTitleFromFilename, &QToolButton::clicked, this,
            &TID3TagForm::btnTitleFromFilenameClick);
    connect(ui->btnFieldsFromFilename, &QPushButton::clicked, this,
            &TID3TagForm::btnFieldsFromFilenameClick);
}

TID3TagForm::~TID3TagForm() = default;

TID3TagForm::TTextField TID3TagForm::MakeField(QLineEdit* Edit, QLabel* Room, std::size_t Offset,
                                               std::size_t Width) {
    // The same validator is installed in the edit and kept in the row, so SetCodec and FollowTrack
    // can change its limits later without installing another.
    auto* Validator = new TTagFieldValidator(Width, this);
    Edit->setValidator(Validator);
    return {Edit, Room, Validator, Offset, Width, {}};
}

// The box is sorted by name, so a row's position says nothing about the genre's byte: look items
// up with findData and read them with currentData. "(none)" is added outside the sort to stay on
// top.
void TID3TagForm::FillGenres() {
    // By name, as a user looks for one; the byte of each is the item's data.
    std::vector<std::pair<QString, int>> Names;
    for (int Genre = 0; Genre < 192; ++Genre) {
        const std::string_view Name = GenreName(static_cast<unsigned char>(Genre));
        Names.emplace_back(QString::fromLatin1(Name.data(), static_cast<qsizetype>(Name.size())),
                           Genre);
    }
    std::sort(Names.begin(), Names.end(), [](const auto& A, const auto& B) {
        return A.first.compare(B.first, Qt::CaseInsensitive) < 0;
    });
    ui->cbGenre->addItem("(none)", NoGenre);
    for (const auto& [Name, Genre] : Names)
        ui->cbGenre->addItem(Name, Genre);
    ui->cbGenre->setMaxVisibleItems(20);
}

// Clearing FSeveral is what puts the editor in one-file mode, since Several() looks at nothing
// else. The edits keep their old contents until FormShow runs.
void TID3TagForm::SetFileAndTag(const std::string& FileName, const TID3v1Tag& Tag,
                                const TFileIdentity& Identity) {
    FFileName = FileName;
    FTag = Tag;
    FIdentity = Identity;
    FSeveral.clear();
}

// An empty list leaves Several() false, and the next showing then presents one blank record
// without a file name.
void TID3TagForm::SetSeveral(const std::vector<TID3v1Tag>& Tags) {
    FSeveral = Tags;
    FFileName.clear();
    FTag = Tags.empty() ? EmptyID3v1Tag() : Tags.front();
    FChanges = {};
}

// The codec is held in two places that must agree: FCodec encodes on Save, while the validators
// use theirs to count the room left and to refuse text as it is typed.
void TID3TagForm::SetCodec(const TTagCodec& Codec) {
    FCodec = Codec;
    for (TTextField& Field : FFields)
        Field.Validator->SetCodec(Codec);
}

void TID3TagForm::showEvent(QShowEvent* Event) {
    FormShow();
    QDialog::showEvent(Event);
}

void TID3TagForm::FormShow() {
    ui->btnTitleFromFilename->setEnabled(!Several());
    OfferFieldsFromName();
    // The form can be shown again after editing several files, so the hints ShowSeveral left
    // behind are removed first.
    for (TTextField& Field : FFields)
        Field.Edit->setPlaceholderText({});
    ui->txtTrack->setPlaceholderText({});
    ui->cbGenre->setPlaceholderText({});
    if (Several()) {
        ShowSeveral();
        return;
    }
    // The track goes in before the text fields: showing the comment calls FollowTrack, which reads
    // the track edit to choose between 28 and 30 bytes.
    const int Track = TrackOf(FTag);
    ui->txtTrack->setText(Track ? QString::number(Track) : QString());
    for (TTextField& Field : FFields)
        ShowField(Field);
    // findData gives -1 for a byte no item has, which leaves the box without a selection.
    ui->cbGenre->setCurrentIndex(ui->cbGenre->findData(FTag.Genre));
    FGenrePicked = false;
    if (IsID3v1Tag(FTag)) {
        setWindowTitle("ID3 Tag");
        ui->btnSave->setText("Save");
    } else {
        setWindowTitle("Media has no TAG!");
        ui->btnSave->setText("Add");
    }
    ui->txtTitle->setFocus();
}

// Needs at least one record, as the first is what the others are compared with; FormShow calls
// this just when Several() is true.
void TID3TagForm::ShowSeveral() {
    const QString Differ = "(several values)";
    // The text ends at the first NUL or, in a full field without one, at the field's width. What
    // follows a NUL is ignored, so records that differ just there still count as sharing the
    // value.
    auto Bytes = [](const TID3v1Tag& Tag, const TTextField& Field) {
        const char* At = reinterpret_cast<const char*>(&Tag) + Field.Offset;
        return std::string_view(
            At, static_cast<std::size_t>(std::find(At, At + Field.Width, '\0') - At));
    };
    auto Shared = [this](auto Value) {
        return std::all_of(FSeveral.begin(), FSeveral.end(),
                           [&](const TID3v1Tag& Tag) { return Value(Tag) == Value(FSeveral[0]); });
    };
    // When no file has a track, the shared value is 0: the edit is empty and has no hint. With
    // tracks 3 and 4 it is empty too, but the hint says that the values differ.
    const bool SameTrack = Shared([](const TID3v1Tag& Tag) { return TrackOf(Tag); });
    const int Track = TrackOf(FSeveral[0]);
    ui->txtTrack->setText(SameTrack && Track ? QString::number(Track) : QString());
    ui->txtTrack->setPlaceholderText(SameTrack ? QString() : Differ);
    for (TTextField& Field : FFields) {
        const bool Same = Shared([&](const TID3v1Tag& Tag) { return Bytes(Tag, Field); });
        // FTag serves here as the source ShowField reads from. It is set afresh for each row, so
        // blanking one differing field does not carry over to the next. KeepChanges does not read
        // it.
        FTag = FSeveral[0];
        if (!Same)
            std::memset(reinterpret_cast<char*>(&FTag) + Field.Offset, 0, Field.Width);
        ShowField(Field);
        Field.Edit->setPlaceholderText(Same ? QString() : Differ);
    }
    const bool SameGenre = Shared([](const TID3v1Tag& Tag) { return Tag.Genre; });
    // With index -1 nothing is selected and the box shows its placeholder; KeepChanges then leaves
    // the genre out.
    ui->cbGenre->setCurrentIndex(SameGenre ? ui->cbGenre->findData(FSeveral[0].Genre) : -1);
    ui->cbGenre->setPlaceholderText(SameGenre ? QString() : Differ);
    FGenrePicked = false;
    setWindowTitle("ID3 Tag (" + QString::number(FSeveral.size()) + " files)");
    ui->btnSave->setText("Save");
    ui->txtTitle->setFocus();
}

// Fills one edit from its bytes in FTag. Shown is kept so that StoreField can tell an untouched
// field and leave its original bytes alone.
void TID3TagForm::ShowField(TTextField& Field) {
    const char* Bytes = reinterpret_cast<const char*>(&FTag) + Field.Offset;
    const std::string_view Text(
        Bytes, static_cast<std::size_t>(std::find(Bytes, Bytes + Field.Width, '\0') - Bytes));
    Field.Shown = BytesToDisplay(Text);
    // The validator is told the new text and width before setText, because textChanged runs
    // ShowRoomLeft at once and that asks the validator.
    Field.Validator->SetShown(Field.Shown, Text.size());
    Field.Validator->SetWidth(Field.Width);
    Field.Edit->setText(Field.Shown);
    // The comment was just given its full 30 bytes; this narrows it to 28 if a track is shown.
    if (Field.Edit == ui->txtComment)
        FollowTrack();
    // Called directly as well, since setText emits no textChanged when the edit already holds the
    // same text.
    ShowRoomLeft(Field);
}

void TID3TagForm::ShowRoomLeft(const TTextField& Field) {
    // Text the code page cannot hold is told as it is typed, where its
    // room is counted, and not only when Save refuses it.
    const QString Refusal = Field.Validator->Refusal(Field.Edit->text());
    const QString Left =
        Refusal.isEmpty()
            ? QString::number(Field.Validator->RoomLeft(Field.Edit->text())) + " bytes left"
            : Refusal;
    Field.Room->setText(Left);
    Field.Room->setStyleSheet(Refusal.isEmpty() ? QString() : "color: rgb(176, 20, 20);");
    Field.Edit->setAccessibleDescription(Left);
}

// "7" gives 7, while an empty edit, "0" and "256" give 0. A caller that must tell a blank edit
// from a bad number has to look at the text too, as btnSaveClick does.
int TID3TagForm::TrackShown() const {
    bool Number = false;
    const int Track = ui->txtTrack->text().toInt(&Number);
    return Number && Track >= 1 && Track <= 255 ? Track : 0;
}

// Runs on every change of the track. Typing a track cuts a 30-byte comment to 28; deleting the
// track widens the room again but does not bring the cut text back. Setting the comment does not
// call this again, as its textChanged leads to ShowRoomLeft.
void TID3TagForm::FollowTrack() {
    TTextField& Comment = FFields.back();
    Comment.Validator->SetWidth(TrackShown() ? Comment.Width - 2 : Comment.Width);
    const QString Fitted = Comment.Validator->Fitted(Comment.Edit->text());
    if (Fitted != Comment.Edit->text())
        Comment.Edit->setText(Fitted);
    // The width can change while the text stays, and then no signal updates the count.
    ShowRoomLeft(Comment);
}

// Width limits the new text, while Field.Width is the whole space in the record. The two differ
// for a comment beside a track: 28 against 30.
void TID3TagForm::StoreField(const TTextField& Field, std::size_t Width, std::string& Unstorable,
                             std::string& ReadsBack) {
    const QString Text = Field.Edit->text();
    if (Text == Field.Shown)
        return;
    const std::string Bytes = TextToBytes(Text);
    const TEncoded Stored = FCodec.Fit(Bytes, Width);
    if (!Stored.Refused()) {
        char* Into = reinterpret_cast<char*>(&FTag) + Field.Offset;
        std::memcpy(Into, Stored.Bytes.data(), Stored.Bytes.size());
        // Clears what is left of a longer old text: "Blue" over "Bluebird" in 30 bytes copies 4
        // and zeroes 26. In a comment this also wipes the track's byte, so btnSaveClick sets the
        // track afterwards. The stored bytes must not exceed Field.Width, or the unsigned
        // subtraction would wrap.
        std::memset(Into + Stored.Bytes.size(), 0, Field.Width - Stored.Bytes.size());
        return;
    }
    AddRefusal(Stored.Unstorable.empty() ? ReadsBack : Unstorable, Stored, Bytes);
}

std::size_t TID3TagForm::CommentWidth(bool TrackStands) const {
    return TrackStands ? sizeof FTag.Comment - 2 : sizeof FTag.Comment;
}

// Starts from empty changes, so a member not set below means that the files keep their own value
// for that field.
void TID3TagForm::KeepChanges() {
    FChanges = {};
    std::string Unstorable, ReadsBack;
    const bool TrackChanged = ui->txtTrack->isModified();
    // A comment beside a track keeps 28 bytes: where any file will have
    // one, a changed comment is stored to fit beside it.
    const bool TrackStands =
        TrackChanged ? TrackShown() != 0
                     : std::any_of(FSeveral.begin(), FSeveral.end(),
                                   [](const TID3v1Tag& Tag) { return TrackOf(Tag) != 0; });
    // Same order as FFields; a field added to one list must be added at the same place in the
    // other.
    std::optional<std::string>* Into[] = {&FChanges.Title, &FChanges.Artist, &FChanges.Album,
                                          &FChanges.Year, &FChanges.Comment};
    for (std::size_t I = 0; I < FFields.size(); ++I) {
        // Typing sets this flag and setText clears it, so a field that ShowSeveral merely filled
        // is skipped.
        if (!FFields[I].Edit->isModified())
            continue;
        const std::string Bytes = TextToBytes(FFields[I].Edit->text());
        const TEncoded Stored = FCodec.Fit(
            Bytes, I + 1 == FFields.size() ? CommentWidth(TrackStands) : FFields[I].Width);
        if (Stored.Refused())
            AddRefusal(Stored.Unstorable.empty() ? ReadsBack : Unstorable, Stored, Bytes);
        else
            *Into[I] = Stored.Bytes;
    }
    if (TrackChanged)
        FChanges.Track = TrackShown();
    if (FGenrePicked && ui->cbGenre->currentIndex() >= 0)
        FChanges.Genre = static_cast<unsigned char>(ui->cbGenre->currentData().toInt());
    // One refused field drops the other changes as well, so the caller finds nothing to write.
    if (RefuseToStore(Unstorable, ReadsBack))
        FChanges = {};
}

// One message is shown per save: when both strings hold something, the unstorable characters are
// told and ReadsBack is not.
bool TID3TagForm::RefuseToStore(const std::string& Unstorable, const std::string& ReadsBack) {
    const QString Page = InfoOf(FCodec.Page()).Name;
    // A character the chosen code page cannot hold is never stored as "?"
    // or dropped, nor is text that would read back as other text: nothing
    // is written.
    if (!Unstorable.empty())
        ShowMessage(this, "These characters cannot be stored in " + Page + ": " +
                              QString::fromStdString(Unstorable) + ". Nothing was written.");
    else if (!ReadsBack.empty())
        ShowMessage(this,
                    QString::fromStdString(ReadsBack) + " in " + Page + ". Nothing was written.");
    return !Unstorable.empty() || !ReadsBack.empty();
}

void TID3TagForm::btnSaveClick() {
    const QString TrackText = ui->txtTrack->text();
    // Checked before the modes part, so it holds for one file and for several. A blank edit passes
    // and means no track.
    if (!TrackText.isEmpty() && TrackShown() == 0) {
        FChanges = {};
        ShowMessage(this, "The track is a number from 1 to 255. Nothing was written.");
        return;
    }
    if (Several()) {
        KeepChanges();
        return;
    }
    // The text fields are stored before the track: storing a changed comment zeroes all 30 of its
    // bytes, the track's included.
    const int Track = TrackShown();
    std::string Unstorable, ReadsBack;
    for (const TTextField& Field : FFields)
        StoreField(Field, Field.Edit == ui->txtComment && Track ? Field.Width - 2 : Field.Width,
                   Unstorable, ReadsBack);
    if (RefuseToStore(Unstorable, ReadsBack))
        return;
    // A track makes the record ID3v1.1: its comment ends at byte 28. Taken
    // away, the byte that held it is cleared.
    if (Track) {
        FTag.Comment[28] = '\0';
        FTag.Comment[29] = static_cast<char>(Track);
    } else if (TrackOf(FTag)) {
        FTag.Comment[29] = '\0';
    }
    // A genre byte that no item names is kept unless another is picked.
    if (FGenrePicked && ui->cbGenre->currentIndex() >= 0)
        FTag.Genre = static_cast<unsigned char>(ui->cbGenre->currentData().toInt());
    // The fields shown are those of the file as it was read: written over
    // another file, or over a tag changed since, they would wipe it out.
    if (FSaver) {
        // An empty string from the saver means that the record was written.
        const std::string Error = FSaver(FTag);
        if (!Error.empty())
            ShowMessage(this, BytesToDisplay(Error));
        return;
    }
    TTagWriter Writer;
    // Write runs only if Open succeeded; Error() then serves for a failure of either step.
    if (!Writer.Open(FFileName, FIdentity, TIdentityCheck::Unchanged,
                     "changed on disk since it was opened") ||
        Writer.Write(FTag) != TTagWriter::TOutcome::Written)
        ShowMessage(this, BytesToDisplay(Writer.Error()));
}

void TID3TagForm::btnTitleFromFilenameClick() {
    ui->txtTitle->setText(BytesToDisplay(BaseNameOf(ExtractFileName(FFileName))));
}

// Empty when no usable custom format is chosen, when several files are edited or when the name
// does not match, so callers need no checks of their own.
std::optional<TCustomFormat::TValues> TID3TagForm::ValuesFromName() const {
    if (!FForm.IsCustom() || !FForm.Format().Usable() || Several())
        return std::nullopt;
    // As "Autoset ID3" reads the name.
    return FForm.Format().Read(FCodec.Decode(BaseNameOf(ExtractFileName(FFileName))));
}

// Without a usable custom format the button is hidden; with one that gives no values for this
// file, it is visible but disabled.
void TID3TagForm::OfferFieldsFromName() {
    const bool Custom = FForm.IsCustom() && FForm.Format().Usable();
    ui->btnFieldsFromFilename->setVisible(Custom);
    ui->btnFieldsFromFilename->setEnabled(ValuesFromName().has_value());
}

void TID3TagForm::btnFieldsFromFilenameClick() {
    const std::optional<TCustomFormat::TValues> Values = ValuesFromName();
    if (!Values)
        return;
    auto Value = [&Values](TFormatField Field) -> const std::optional<std::string>& {
        return (*Values)[static_cast<std::size_t>(Field)];
    };
    // Track stands before Comment on purpose: setting it runs FollowTrack, which narrows the
    // comment's validator to 28 bytes before the comment is fitted.
    const std::pair<TFormatField, QLineEdit*> Texts[] = {
        {TFormatField::Title, ui->txtTitle}, {TFormatField::Artist, ui->txtArtist},
        {TFormatField::Album, ui->txtAlbum}, {TFormatField::Year, ui->txtYear},
        {TFormatField::Track, ui->txtTrack}, {TFormatField::Comment, ui->txtComment}};
    for (const auto& [Field, Edit] : Texts) {
        // A field the format gives no value for keeps what its edit holds.
        if (!Value(Field))
            continue;
        // As if typed: cut after the last whole character that fits.
        QString Text = QString::fromStdString(*Value(Field));
        // The track's edit has a QIntValidator, so the cast gives null and its text goes in as it
        // is.
        if (const auto* Validator = qobject_cast<const TTagFieldValidator*>(Edit->validator()))
            Text = Validator->Fitted(Text);
        Edit->setText(Text);
        // setText has just cleared the flag, so it is set again to mark the field as edited.
        Edit->setModified(true);
    }
    if (const auto& Genre = Value(TFormatField::Genre)) {
        // The genre comes as its number in text: "17" selects the item whose data is 17.
        // setCurrentIndex does not emit activated, so the pick is noted by hand.
        ui->cbGenre->setCurrentIndex(ui->cbGenre->findData(std::stoi(*Genre)));
        FGenrePicked = true;
    }
}
