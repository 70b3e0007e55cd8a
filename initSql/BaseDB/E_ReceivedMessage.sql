CREATE TABLE E_ReceivedMessage (
    Kind INTEGER NOT NULL,
    ControlId TEXT NOT NULL,
    RecordNo TEXT NOT NULL,
    MeasureTime INTEGER NOT NULL,
    StoreTime INTEGER NOT NULL,
    PRIMARY KEY (Kind, ControlId, RecordNo, MeasureTime)
) WITHOUT ROWID;
