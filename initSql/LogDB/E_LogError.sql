CREATE TABLE E_LogError (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    DateTime TEXT,
    Operator TEXT,
    Summary TEXT,
    Count INTEGER DEFAULT 0,
    Detail TEXT
);
