#include "ID3TagFormU.h"
#include "ui_ID3TagFormU.h"

#include "MediaInfoUtil.h"
#include "codepage/Utf8Text.h"
#include "desktop/ErrorReport.h"
#include "editor/TagFieldValidator.h"
#include "names/NamePatterns.h"
#include "names/PathRules.h"
#include "tags/TagWriter.h"
#include "text/DisplayText.h"

#include <QLabel>
#include <QLineEdit>

#include <QStyle>

TID3TagForm* ID3TagForm = nullptr;

TID3TagForm::TID3TagForm(QWidget* parent) : QDialog(parent), ui(new Ui::TID3TagForm) {
    ui->setupUi(this);
    setObjectName("ID3TagForm");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(321, 210);
    ui->btnSave->setIcon(QIcon(":/icons/document-save.svg"));
    ui->btnTitleFromFilename->setIcon(QIcon(":/icons/magic-wand.svg"));
    ui->btnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // The labels' sizes are those of their texts in the font at hand.
    for (QLabel* Label : {ui->lblTitle, ui->lblArtist, ui->lblAlbum})
        Label->adjustSize();

    FTitleEdit = {ui->txtTitle, ui->lblTitleRoom, new TTagFieldValidator(sizeof FTag.Title, this)};
    FArtistEdit = {ui->txtArtist, ui->lblArtistRoom,
                   new TTagFieldValidator(sizeof FTag.Artist, this)};
    FAlbumEdit = {ui->txtAlbum, ui->lblAlbumRoom, new TTagFieldValidator(sizeof FTag.Album, this)};
    for (const TFieldEdit* Field : {&FTitleEdit, &FArtistEdit, &FAlbumEdit}) {
        Field->Edit->setValidator(Field->Validator);
        connect(Field->Edit, &QLineEdit::textChanged, this, [Field] { ShowRoomLeft(*Field); });
    }

    connect(ui->btnSave, &QPushButton::clicked, this, [this] {
        // The result is OK before the save runs, and stays OK if it fails.
        setResult(QDialog::Accepted);
        btnSaveClick();
        done(QDialog::Accepted);
    });
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnTitleFromFilename, &QToolButton::clicked, this,
            &TID3TagForm::btnTitleFromFilenameClick);
}

TID3TagForm::~TID3TagForm() = default;

void TID3TagForm::SetFileAndTag(const std::string& FileName, const TID3v1Tag& Tag,
                                const TFileIdentity& Identity) {
    FFileName = FileName;
    FTag = Tag;
    FIdentity = Identity;
}

void TID3TagForm::SetCodec(const TTagCodec& Codec) {
    FCodec = Codec;
    for (const TFieldEdit* Field : {&FTitleEdit, &FArtistEdit, &FAlbumEdit})
        Field->Validator->SetCodec(Codec);
}

void TID3TagForm::showEvent(QShowEvent* Event) {
    FormShow();
    QDialog::showEvent(Event);
}

void TID3TagForm::FormShow() {
    ShowField(FTitleEdit, TagFieldView(FTag.Title), FShownTitle);
    ShowField(FArtistEdit, TagFieldView(FTag.Artist), FShownArtist);
    ShowField(FAlbumEdit, TagFieldView(FTag.Album), FShownAlbum);
    if (IsID3v1Tag(FTag)) {
        setWindowTitle("ID3 Tag");
        ui->btnSave->setText("Save");
    } else {
        setWindowTitle("Media has no TAG!");
        ui->btnSave->setText("Add");
    }
    ui->txtTitle->setFocus();
}

void TID3TagForm::ShowField(const TFieldEdit& Field, std::string_view Bytes, QString& Shown) {
    Shown = BytesToDisplay(Bytes);
    Field.Validator->SetShown(Shown, Bytes.size());
    Field.Edit->setText(Shown);
    ShowRoomLeft(Field);
}

void TID3TagForm::ShowRoomLeft(const TFieldEdit& Field) {
    const QString Left =
        QString::number(Field.Validator->RoomLeft(Field.Edit->text())) + " bytes left";
    Field.Room->setText(Left);
    Field.Edit->setAccessibleDescription(Left);
}

template <std::size_t N>
void TID3TagForm::StoreField(const QString& Text, const QString& Shown, char (&Field)[N],
                             std::string& Unstorable, std::string& ReadsBack) {
    if (Text == Shown)
        return;
    const std::string Bytes = TextToBytes(Text);
    const TEncoded Stored = FCodec.Fit(Bytes, N);
    if (!Stored.Refused()) {
        StrToTagField(Stored.Bytes, Field);
        return;
    }
    AddRefusal(Stored.Unstorable.empty() ? ReadsBack : Unstorable, Stored, Bytes);
}

void TID3TagForm::btnSaveClick() {
    std::string Unstorable, ReadsBack;
    StoreField(ui->txtTitle->text(), FShownTitle, FTag.Title, Unstorable, ReadsBack);
    StoreField(ui->txtArtist->text(), FShownArtist, FTag.Artist, Unstorable, ReadsBack);
    StoreField(ui->txtAlbum->text(), FShownAlbum, FTag.Album, Unstorable, ReadsBack);
    // A character the chosen code page cannot hold is never stored as "?"
    // or dropped: nothing is written.
    if (!Unstorable.empty()) {
        ShowMessage(this, "These characters cannot be stored in " +
                              QString(InfoOf(FCodec.Page()).Name) + ": " +
                              QString::fromStdString(Unstorable) + ". Nothing was written.");
        return;
    }
    // Nor is text stored that would read back as other text.
    if (!ReadsBack.empty()) {
        ShowMessage(this, QString::fromStdString(ReadsBack) + " in " +
                              QString(InfoOf(FCodec.Page()).Name) + ". Nothing was written.");
        return;
    }
    // The fields shown are those of the file as it was read: written over
    // another file, or over a tag changed since, they would wipe it out.
    TTagWriter Writer;
    if (!Writer.Open(FFileName, FIdentity, TIdentityCheck::Unchanged,
                     "changed on disk since it was opened") ||
        Writer.Write(FTag) != TTagWriter::TOutcome::Written)
        ShowMessage(this, BytesToDisplay(Writer.Error()));
}

void TID3TagForm::btnTitleFromFilenameClick() {
    ui->txtTitle->setText(BytesToDisplay(BaseNameOf(ExtractFileName(FFileName))));
}
