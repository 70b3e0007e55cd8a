CREATE TABLE E_Sample (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    SampleNo TEXT,
    PatientNo TEXT,
    Name TEXT,
    Gender TEXT,
    BirthDay INTEGER DEFAULT -1,
    Age INTEGER DEFAULT -1,
    AgeType INTEGER DEFAULT 0,
    PatientType TEXT,
    Department TEXT,
    BedNo TEXT,
    Ward TEXT,
    Clinician TEXT,
    DrawTime INTEGER DEFAULT 4294967295,
    DeliveryTime INTEGER DEFAULT 4294967295,
    ReportTime INTEGER DEFAULT 4294967295,
    OperateTime INTEGER DEFAULT 4294967295,
    Operator TEXT,
    Checker TEXT,
    Mode INTEGER DEFAULT -1,
    BloodPattern INTEGER DEFAULT -1,
    RefGroup INTEGER DEFAULT -1,
    Comment TEXT,
    State INTEGER DEFAULT 0,
    Match INTEGER DEFAULT 0,
    ClinicalDiagnosis TEXT
);
CREATE INDEX E_Sample_OperateTime ON E_Sample (OperateTime);
CREATE INDEX E_Sample_SampleNo ON E_Sample (SampleNo);
CREATE INDEX E_Sample_SampleNo_OperateTime ON E_Sample (SampleNo, OperateTime);
CREATE INDEX E_Sample_Name ON E_Sample (Name, Id, OperateTime);
CREATE INDEX E_Sample_PatientNo ON E_Sample (PatientNo, Id, OperateTime);
CREATE INDEX E_Sample_BedNo ON E_Sample (BedNo, Id, OperateTime);
CREATE INDEX E_Sample_NoAudit ON E_Sample (Id) WHERE (State & 1) = 0;
CREATE INDEX E_Sample_NoPrint ON E_Sample (Id) WHERE (State & 2) = 0;
