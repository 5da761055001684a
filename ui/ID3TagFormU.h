#pragma once

// The small modal editor for the title, artist and album of one file's tag.

#include "MediaInfoUtil.h"
#include "codepage/TagCodec.h"
#include "door/FileIdentity.h"

#include <QDialog>

#include <memory>
#include <string>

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
    // How the fields are read and stored: the list's code page.
    void SetCodec(const TTagCodec& Codec);
    const std::string& FileName() const { return FFileName; }
    const TID3v1Tag& Tag() const { return FTag; }

public slots:
    void FormShow();
    void btnSaveClick();
    void btnTitleFromFilenameClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    // The bytes a field gets from its edit: the original bytes while the
    // text is still what was shown, so a field survives a Save untouched in
    // any code page; the text as the list's code page stores it once the
    // user has changed it. Unstorable gets the characters it cannot store,
    // ReadsBack text whose stored form would read back as other text.
    template <std::size_t N>
    void StoreField(const QString& Text, const QString& Shown, char (&Field)[N],
                    std::string& Unstorable, std::string& ReadsBack);

    struct TFieldEdit {
        QLineEdit* Edit;
        QLabel* Room;
        TTagFieldValidator* Validator;
    };
    void ShowField(const TFieldEdit& Field, std::string_view Bytes, QString& Shown);
    static void ShowRoomLeft(const TFieldEdit& Field);

    std::unique_ptr<Ui::TID3TagForm> ui;
    TFieldEdit FTitleEdit{}, FArtistEdit{}, FAlbumEdit{};
    std::string FFileName;
    TID3v1Tag FTag = EmptyID3v1Tag();
    TFileIdentity FIdentity;
    TTagCodec FCodec;
    QString FShownTitle, FShownArtist, FShownAlbum;
};

extern TID3TagForm* ID3TagForm;
