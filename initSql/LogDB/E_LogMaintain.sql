CREATE TABLE E_LogMaintain (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    DateTime TEXT,
    Operator TEXT,
    Summary TEXT,
    Count INTEGER DEFAULT 0,
    Detail TEXT
);
