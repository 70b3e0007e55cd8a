CREATE TABLE E_QcLj (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    FileNo INTEGER,
    LotNo TEXT,
    SampleId TEXT,
    Level INTEGER DEFAULT -1,
    Mode INTEGER DEFAULT -1,
    UsedCount INTEGER DEFAULT 0,
    ExpDate TEXT,
    OperateDate TEXT,
    TargetVec BLOB,
    LimitVec BLOB
);
