CREATE TABLE E_QcOutControl (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    ResultId INTEGER,
    Reason BLOB,
    OtherReason TEXT
);
