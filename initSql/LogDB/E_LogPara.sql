CREATE TABLE E_LogPara (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    DateTime TEXT,
    Operator TEXT,
    Summary TEXT,
    Count INTEGER DEFAULT 0,
    Detail TEXT
);
