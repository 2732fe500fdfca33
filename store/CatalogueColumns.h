#pragma once

namespace kivo {

class Statement;

// The positions of the fragrance table's columns. The layout is fixed by the
// catalogues in the field, and "select f.*" rows start with these columns in
// this order. Older catalogues have shorter tables: the oldest end after
// NlName (29 columns), later ones after OnlineOnly (31); only the newest have
// DeName.
struct FragranceColumns {
    enum : int {
        Id,
        Name,
        Phonetic,
        BrandId,
        BrandName,
        GenderId,
        FamilyId,
        SubFamilyId,
        NoteId,
        SubNoteId,
        Salesbites,
        Country,
        Month,
        Year,
        XLargeImage,
        LargeImage,
        MediumImage,
        SmallImage,
        EngSearch,
        BrandSearch,
        ShowNotes,
        StoryId,
        Limited,
        Discontinued,
        LastModified,
        Stocked,
        ExternalProductId,
        FrName,
        NlName,
        New,
        OnlineOnly,
        DeName,
        Count,
    };

    // How many of the row's columns are fragrance columns, and so which of
    // the later ones the table had. A row of up to Count columns is taken
    // whole. A longer row may carry other tables' columns after the
    // fragrance's (the brand columns of "select f.*, b.*"): those are not
    // counted, or on an older catalogue they would be read as new,
    // online_only and de_name. A row with no column of the fragrance table is
    // taken whole.
    explicit FragranceColumns(const Statement& row);

    // `new` and `online_only` come as a pair; a table without both has neither.
    bool hasNewAndOnlineOnly() const { return count_ > OnlineOnly; }
    bool hasGermanName() const { return count_ > DeName; }

private:
    int count_ = 0;
};

// The positions of the brand table's columns from the start of a brand's
// columns in a row (they may follow other columns, as in "select 'x', b.*").
struct BrandColumns {
    enum : int {
        Id,
        Name,
        Niche,
        Selective,
        Mass,
        Masstige,
        DirectRetail,
        Artist,
        Automobile,
        Celebrity,
        FashionDesigner,
        FashionRetailer,
        Luxury,
        Sporty,
        OwnerId,
        LastModified,
        EngSearch,
        ConsolidatedBrandId,
        Count,
    };
};

}  // namespace kivo
