CREATE TABLE E_SampleCusPara (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    SampleId INTEGER,
    ParaName TEXT,
    Result TEXT,
    Unit TEXT,
    Range TEXT
);
CREATE INDEX E_SampleCusPara_SampleId ON E_SampleCusPara (SampleId);
